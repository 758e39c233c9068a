# The grey-level distance-zone feature class, its computation, matrix and values, and the distance image.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexodistancetoborder.cpp
  src/globalimagefeatures/vexogifgreyleveldistancezone.cpp
  src/globalimagefeatures/vexogifgreyleveldistancezonecomputation2d.cpp
  src/globalimagefeatures/vexogifgreyleveldistancezonecomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexodistancetobordertest.cpp
  test/vexogifgreyleveldistancezonetest.cpp)

# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/greyleveldistancezonedrivertest.cpp)
