# The feature-class test driver (tests only, never installed). It needs the result writer.
if("src/vexofeatureresultwritter.cpp" IN_LIST VEXOCLUTILITIES_SOURCES)
  set(_driver_dir ${CMAKE_CURRENT_SOURCE_DIR}/test/driver)
  add_library(VexoCLFeatureTestDriverRun STATIC ${_driver_dir}/featuretestdriver.cpp)
  target_include_directories(VexoCLFeatureTestDriverRun PUBLIC ${_driver_dir})
  target_link_libraries(VexoCLFeatureTestDriverRun PUBLIC VexoCLUtilities)

  add_executable(VexoCLFeatureTestDriver ${_driver_dir}/featuretestdrivermain.cpp ${_driver_dir}/featureclasses.cpp)
  target_link_libraries(VexoCLFeatureTestDriver PRIVATE VexoCLFeatureTestDriverRun)

  # The same driver with a small probe class added, so that its own tests run on a known class.
  add_executable(VexoCLFeatureTestDriverWithProbe
    ${_driver_dir}/featuretestdrivermain.cpp
    ${_driver_dir}/featureclasses.cpp
    ${_driver_dir}/probefeature.cpp)
  target_link_libraries(VexoCLFeatureTestDriverWithProbe PRIVATE VexoCLFeatureTestDriverRun)
  target_compile_definitions(VexoCLFeatureTestDriverWithProbe PRIVATE FEATURE_TEST_DRIVER_WITH_PROBE)
  # The probe reports what the feature base's own test class reports, with the same helper.
  target_include_directories(VexoCLFeatureTestDriverWithProbe PRIVATE ${PROJECT_SOURCE_DIR}/modules/classification/clcore/test)

  vexo_add_gtest(VexoCLFeatureTestDriverTests
    SOURCES ${_driver_dir}/featuretestdrivertest.cpp ${VEXOCLUTILITIES_DRIVER_TEST_SOURCES}
    LIBS VexoCLFeatureTestDriverRun VexoProgramTesting ${ITK_LIBRARIES}
    LABELS features)
  add_dependencies(VexoCLFeatureTestDriverTests VexoCLFeatureTestDriver VexoCLFeatureTestDriverWithProbe)
  target_compile_definitions(VexoCLFeatureTestDriverTests PRIVATE
    FEATURE_TEST_DRIVER="$<TARGET_FILE:VexoCLFeatureTestDriver>"
    FEATURE_TEST_DRIVER_WITH_PROBE_PROGRAM="$<TARGET_FILE:VexoCLFeatureTestDriverWithProbe>")
  unset(_driver_dir)
endif()
