# The volumetric shape features, the single-voxel read and what the three shape feature classes share
# (input checks, the surface mesh of the mask, the voxel walk, the principal axes). The internal
# headers live in src/globalimagefeatures/; the tests reach them through a source property.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexoshapefeaturesupport.cpp
  src/globalimagefeatures/vexogifvolumetricstatistics.cpp)
list(APPEND VEXOCLUTILITIES_PRIVATE_LIBS VexoCoreVtk
  VTK::CommonCore VTK::CommonDataModel VTK::FiltersGeneral VTK::FiltersCore VTK::FiltersStatistics)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexoreadsinglevoxeltest.cpp
  test/vexoshapefeaturesupporttest.cpp
  test/vexogifvolumetricstatisticstest.cpp)
list(APPEND VEXOCLUTILITIES_TEST_LIBS VTK::CommonCore VTK::CommonDataModel)
set_source_files_properties(test/vexoshapefeaturesupporttest.cpp test/vexogifvolumetricstatisticstest.cpp
  PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_CURRENT_SOURCE_DIR}/src/globalimagefeatures)
list(APPEND VEXOCLUTILITIES_DRIVER_TEST_SOURCES
  test/driver/shapefeaturesdrivertest.cpp)
