# The intensity-volume histogram feature class and its per-type computation.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifintensityvolumehistogramfeatures.cpp
  src/globalimagefeatures/vexogifintensityvolumehistogramcomputation.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogifintensityvolumehistogramfeaturestest.cpp)
# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/intensityvolumehistogramdrivertest.cpp)
