# Importance weights of the training voxels of a collection, and the library's module registration.
list(APPEND VEXOCLIMPORTANCEWEIGHTING_SOURCES
  src/vexolrdensityestimation.cpp
  src/vexoclimportanceweightingmodule.cpp)
list(APPEND VEXOCLIMPORTANCEWEIGHTING_TEST_SOURCES
  test/vexolrdensityestimationtest.cpp)
