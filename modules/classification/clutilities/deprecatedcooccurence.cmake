# The deprecated co-occurrence feature class, its per-type computation and its two texture filters.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifcooccurencematrix.cpp
  src/globalimagefeatures/vexogifcooccurencematrixcomputation2d.cpp
  src/globalimagefeatures/vexogifcooccurencematrixcomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/itkenhancedhistogramtotexturefeaturesfiltertest.cpp
  test/itkenhancedscalarimagetotexturefeaturesfiltertest.cpp
  test/vexogifcooccurencematrixtest.cpp)

# End-to-end runs through the feature-class test driver.
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/deprecatedcooccurencedrivertest.cpp)
