# The co-occurrence feature class, its matrix holder and its 31 values.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifcooccurencematrix2.cpp
  src/globalimagefeatures/vexogifcooccurencematrix2values.cpp
  src/globalimagefeatures/vexogifcooccurencematrix2computation2d.cpp
  src/globalimagefeatures/vexogifcooccurencematrix2computation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexocooccurencematrixholdertest.cpp
  test/vexocooccurencefeaturevaluestest.cpp
  test/vexogifcooccurencematrix2test.cpp)
# The class run end to end through the feature-class test driver (its targets are made later).
if(VEXO_BUILD_TESTING AND "src/vexofeatureresultwritter.cpp" IN_LIST VEXOCLUTILITIES_SOURCES)
  vexo_add_gtest(VexoCLCooccurenceDriverTests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test/driver/cooccurencematrix2drivertest.cpp
    LIBS VexoCLFeatureTestDriverRun VexoProgramTesting ${ITK_LIBRARIES}
    LABELS features)
  add_dependencies(VexoCLCooccurenceDriverTests VexoCLFeatureTestDriver)
  target_compile_definitions(VexoCLCooccurenceDriverTests PRIVATE
    FEATURE_TEST_DRIVER="$<TARGET_FILE:VexoCLFeatureTestDriver>")
endif()
