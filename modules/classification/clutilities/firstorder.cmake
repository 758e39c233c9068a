# The first-order statistics computation behind the first-order feature class.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogiffirstorderstatisticscomputation.cpp
  src/globalimagefeatures/vexogiffirstorderstatisticscomputation2d.cpp
  src/globalimagefeatures/vexogiffirstorderstatisticscomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogiffirstorderstatisticscomputationtest.cpp)
