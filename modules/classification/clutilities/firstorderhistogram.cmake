# The first-order histogram feature class and its histogram statistics.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogiffirstorderhistogramstatistics.cpp
  src/globalimagefeatures/vexogiffirstorderhistogramstatisticscomputation2d.cpp
  src/globalimagefeatures/vexogiffirstorderhistogramstatisticscomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogiffirstorderhistogramstatisticstest.cpp)

# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/firstorderhistogramdrivertest.cpp)
