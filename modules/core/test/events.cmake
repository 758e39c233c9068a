# Core event classes: header-only, so the test needs only their headers and ITK.
vexo_add_gtest(VexoCoreEventsTests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vexocoreeventstest.cpp
  LIBS ITKCommon
  LABELS bridge)
if(TARGET VexoCoreEventsTests)
  target_include_directories(VexoCoreEventsTests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../include
    ${CMAKE_CURRENT_LIST_DIR}/../../../platform/vexocore/include)
endif()
