# The curvature shape features; they use the shared shape-feature code of volumetric.cmake.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifcurvaturestatistic.cpp)
list(APPEND VEXOCLUTILITIES_PRIVATE_LIBS VTK::FiltersGeneral)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexogifcurvaturestatistictest.cpp)
set_source_files_properties(test/vexogifcurvaturestatistictest.cpp
  PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_CURRENT_SOURCE_DIR}/src/globalimagefeatures)
