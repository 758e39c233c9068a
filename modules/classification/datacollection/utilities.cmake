# The walks over a collection tree (image by image, voxel by voxel, in lock step) and the conversion
# between collections and matrices.
list(APPEND VEXODATACOLLECTION_SOURCES
  utilities/vexocollectionimagewalk.cpp
  utilities/vexocollectioniteratorinstances.cpp
  utilities/vexocollectionwalkcheck.cpp
  utilities/vexodcutilities.cpp)
list(APPEND VEXODATACOLLECTION_TEST_SOURCES
  test/vexocollectioniteratortest.cpp
  test/vexodcutilitiestest.cpp)
