# The neighbouring grey-level dependence feature class, its computation, matrix and values.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifneighbouringgreyleveldependencefeatures.cpp
  src/globalimagefeatures/vexogifneighbouringgreyleveldependencefeaturescomputation2d.cpp
  src/globalimagefeatures/vexogifneighbouringgreyleveldependencefeaturescomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogifneighbouringgreyleveldependencefeaturestest.cpp)

# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/neighbouringgreyleveldependencedrivertest.cpp)
