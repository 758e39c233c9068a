# The run-length feature class, its computation and the run-length filters behind it.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/globalimagefeatures/vexogifgreylevelrunlength.cpp
  src/globalimagefeatures/vexogifgreylevelrunlengthcomputation2d.cpp
  src/globalimagefeatures/vexogifgreylevelrunlengthcomputation3d.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/itkenhancedhistogramtorunlengthfeaturesfiltertest.cpp
  test/itkenhancedscalarimagetorunlengthmatrixfiltertest.cpp
  test/itkenhancedscalarimagetorunlengthfeaturesfiltertest.cpp
  test/vexogifgreylevelrunlengthtest.cpp)

# The run-length class through the feature-class test driver (the driver's targets are declared later).
if(VEXO_BUILD_TESTING AND "src/vexofeatureresultwritter.cpp" IN_LIST VEXOCLUTILITIES_SOURCES)
  vexo_add_gtest(VexoCLRunLengthDriverTests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test/driver/greylevelrunlengthdrivertest.cpp
    LIBS VexoProgramTesting ${ITK_LIBRARIES}
    LABELS features)
  add_dependencies(VexoCLRunLengthDriverTests VexoCLFeatureTestDriver)
  target_compile_definitions(VexoCLRunLengthDriverTests PRIVATE
    FEATURE_TEST_DRIVER="$<TARGET_FILE:VexoCLFeatureTestDriver>")
endif()
