# The image description feature class and its computation.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifimagedescriptionfeatures.cpp
  src/globalimagefeatures/vexogifimagedescriptionfeaturescomputation2d.cpp
  src/globalimagefeatures/vexogifimagedescriptionfeaturescomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogifimagedescriptionfeaturestest.cpp)

# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/imagedescriptiondrivertest.cpp)
