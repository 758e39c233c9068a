# The numeric first-order statistics and their feature class.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogiffirstordernumericstatisticscomputation.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogiffirstordernumericstatisticstest.cpp)
