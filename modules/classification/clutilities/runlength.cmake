# The run-length feature class, its computation and the run-length filters behind it.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifgreylevelrunlength.cpp
  src/globalimagefeatures/vexogifgreylevelrunlengthcomputation2d.cpp
  src/globalimagefeatures/vexogifgreylevelrunlengthcomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/itkenhancedhistogramtorunlengthfeaturesfiltertest.cpp
  test/itkenhancedscalarimagetorunlengthmatrixfiltertest.cpp
  test/itkenhancedscalarimagetorunlengthfeaturesfiltertest.cpp
  test/vexogifgreylevelrunlengthtest.cpp)

# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/greylevelrunlengthdrivertest.cpp)
