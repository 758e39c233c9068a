# The morphological density features: the class, the intensity statistic (Moran's I, Geary's C) and
# the enclosing shapes (minimum-volume ellipsoid, oriented box, ellipsoid surface).
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifvolumetricdensitystatistics.cpp
  src/globalimagefeatures/vexovolumedensitystatistic.cpp
  src/globalimagefeatures/vexoenclosingshapes.cpp)
list(APPEND VEXOCLUTILITIES_PRIVATE_LIBS VTK::FiltersCore VTK::CommonTransforms)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexovolumedensitystatistictest.cpp
  test/vexoenclosingshapestest.cpp
  test/vexogifvolumetricdensitystatisticstest.cpp)
set_source_files_properties(test/vexovolumedensitystatistictest.cpp test/vexoenclosingshapestest.cpp
  test/vexogifvolumetricdensitystatisticstest.cpp
  PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_CURRENT_SOURCE_DIR}/src/globalimagefeatures)
