# The first-order statistics feature class.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogiffirstorderstatistics.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogiffirstorderstatisticstest.cpp)
