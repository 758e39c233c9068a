# The grey-level size-zone feature class, its computation, matrix and values.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifgreylevelsizezone.cpp
  src/globalimagefeatures/vexogifgreylevelsizezonecomputation2d.cpp
  src/globalimagefeatures/vexogifgreylevelsizezonecomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogifgreylevelsizezonetest.cpp)

# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/greylevelsizezonedrivertest.cpp)
