# The grey-level grid and zone walk shared by the dependence, size-zone and distance-zone classes.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogreylevelgrid.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogreylevelgridtest.cpp)
