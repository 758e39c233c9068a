# The base of every global-image-feature class: names, options, quantifier settings, slice-wise evaluation.
list(APPEND VEXOCLCORE_SOURCES
  src/vexoabstractglobalimagefeature.cpp
  src/vexoabstractglobalimagefeaturequantifier.cpp
  src/vexoabstractglobalimagefeatureslicewise.cpp)
list(APPEND VEXOCLCORE_TEST_SOURCES
  test/vexoabstractglobalimagefeaturetest.cpp
  test/vexoabstractglobalimagefeatureslicewisetest.cpp)
