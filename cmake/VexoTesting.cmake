# vexo_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable per library; every test case becomes a CTest test.
# vexo_tests_<label> builds every test executable of that label.
function(vexo_add_gtest name)
  if(NOT VEXO_BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # One target per label, so that a build can make just the tests it will run.
  foreach(label IN LISTS ARG_LABELS)
    if(NOT TARGET vexo_tests_${label})
      add_custom_target(vexo_tests_${label})
    endif()
    add_dependencies(vexo_tests_${label} ${name})
  endforeach()
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
