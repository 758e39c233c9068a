# The morphological density features: the class, the intensity statistic (Moran's I, Geary's C) with
# its pair sums by FFT convolution (ITK's FFTW), and the enclosing shapes (minimum-volume ellipsoid,
# oriented box, ellipsoid surface, and the convex hull by Qhull's reentrant library).
if(NOT ITK_USE_FFTWD)
  message(FATAL_ERROR "VexoCLUtilities's density features need ITK built with FFTW for double "
                      "(ITK_USE_FFTWD); this ITK (${ITK_DIR}) was built without it.")
endif()
find_package(Qhull REQUIRED CONFIG)
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifvolumetricdensitystatistics.cpp
  src/globalimagefeatures/vexovolumedensitystatistic.cpp
  src/globalimagefeatures/vexoinversedistancepairsums.cpp
  src/globalimagefeatures/vexoenclosingshapes.cpp
  src/globalimagefeatures/vexoconvexhull.cpp)
list(APPEND VEXOCLUTILITIES_PRIVATE_LIBS VTK::FiltersCore VTK::CommonTransforms Qhull::qhull_r)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexovolumedensitystatistictest.cpp
  test/vexoenclosingshapestest.cpp
  test/vexogifvolumetricdensitystatisticstest.cpp)
set_source_files_properties(test/vexovolumedensitystatistictest.cpp test/vexoenclosingshapestest.cpp
  test/vexogifvolumetricdensitystatisticstest.cpp
  PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_CURRENT_SOURCE_DIR}/src/globalimagefeatures)
