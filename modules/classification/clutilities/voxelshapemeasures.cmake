# The voxel volume and voxel shape measurements of the volumetric shape features. Their header is
# internal to the library (src/globalimagefeatures/); the test reaches it through a source property.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexovoxelshapemeasures.cpp
  src/globalimagefeatures/vexovoxelshapemeasures2d.cpp
  src/globalimagefeatures/vexovoxelshapemeasures3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexovoxelshapemeasurestest.cpp)
set_source_files_properties(test/vexovoxelshapemeasurestest.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_CURRENT_SOURCE_DIR}/src/globalimagefeatures)
