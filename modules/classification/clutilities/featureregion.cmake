# The region step applied to every feature class: a table test that compares each class on its
# region with the class on the whole image. It lists the driver's classes to find those without a row.
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexofeatureregionclassestest.cpp
  test/driver/featureclasses.cpp)
