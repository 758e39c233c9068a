# The region step applied to every feature class: a table test that compares each class of the
# feature-class test driver's list on its region with the class on the whole image.
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexofeatureregionclassestest.cpp
  test/driver/featureclasses.cpp)
