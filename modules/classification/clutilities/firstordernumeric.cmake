# The numeric first-order statistics and their feature class.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogiffirstordernumericstatisticscomputation.cpp
  src/globalimagefeatures/vexogiffirstordernumericstatistics.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogiffirstordernumericstatisticstest.cpp)
