# The deprecated co-occurrence feature class, its per-type computation and its two texture filters.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifcooccurencematrix.cpp
  src/globalimagefeatures/vexogifcooccurencematrixcomputation2d.cpp
  src/globalimagefeatures/vexogifcooccurencematrixcomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/itkenhancedhistogramtotexturefeaturesfiltertest.cpp
  test/itkenhancedscalarimagetotexturefeaturesfiltertest.cpp
  test/vexogifcooccurencematrixtest.cpp)

# End-to-end runs of the class through the feature-class test driver (defined after this file).
if(VEXO_BUILD_TESTING AND "src/vexofeatureresultwritter.cpp" IN_LIST VEXOCLUTILITIES_SOURCES)
  vexo_add_gtest(VexoCLDeprecatedCooccurenceDriverTests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test/driver/deprecatedcooccurencedrivertest.cpp
    LIBS VexoCLUtilities VexoProgramTesting ${ITK_LIBRARIES}
    LABELS features)
  add_dependencies(VexoCLDeprecatedCooccurenceDriverTests VexoCLFeatureTestDriver)
  target_compile_definitions(VexoCLDeprecatedCooccurenceDriverTests PRIVATE
    FEATURE_TEST_DRIVER="$<TARGET_FILE:VexoCLFeatureTestDriver>")
endif()
