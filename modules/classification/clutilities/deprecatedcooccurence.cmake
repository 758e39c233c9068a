# The deprecated co-occurrence feature class, its per-type computation and its two texture filters.
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/itkenhancedhistogramtotexturefeaturesfiltertest.cpp
  test/itkenhancedscalarimagetotexturefeaturesfiltertest.cpp)
