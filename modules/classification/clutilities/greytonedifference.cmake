# The neighbourhood grey-tone difference feature class and its per-type computation.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifneighbourhoodgreytonedifferencefeatures.cpp
  src/globalimagefeatures/vexogifneighbourhoodgreytonedifferencecomputation.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogifneighbourhoodgreytonedifferencefeaturestest.cpp)
# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/greytonedifferencedrivertest.cpp)
