# The co-occurrence feature class, its matrix holder and its 31 values.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifcooccurencematrix2.cpp
  src/globalimagefeatures/vexogifcooccurencematrix2values.cpp
  src/globalimagefeatures/vexogifcooccurencematrix2computation2d.cpp
  src/globalimagefeatures/vexogifcooccurencematrix2computation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexocooccurencematrixholdertest.cpp
  test/vexocooccurencefeaturevaluestest.cpp
  test/vexogifcooccurencematrix2test.cpp)
# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/cooccurencematrix2drivertest.cpp)
