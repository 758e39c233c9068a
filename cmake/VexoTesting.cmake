# vexo_add_gtest(<name> [GUI] SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable per library; every test case becomes a CTest test.
# GUI: the tests' main is VexoGuiTesting's (the QApplication, off screen) instead of gtest_main, and
# CTest runs the tests with QT_QPA_PLATFORM=offscreen.
# vexo_tests_<label> builds every test executable of that label.
function(vexo_add_gtest name)
  if(NOT VEXO_BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} VexoGuiTesting GTest::gtest GTest::gmock)
    set(environment ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set(environment)
  endif()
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
    PROPERTIES LABELS "${ARG_LABELS}" ${environment}
    DISCOVERY_TIMEOUT 60)
endfunction()
