# The local-intensity feature class, its per-type computation and the local intensity peak filter.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogiflocalintensity.cpp
  src/globalimagefeatures/vexogiflocalintensitycomputation.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/itklocalintensityfiltertest.cpp
  test/vexogiflocalintensitytest.cpp)
# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/localintensitydrivertest.cpp)
