# Intensity quantifier, configuration holder and classifier base.
list(APPEND VEXOCLCORE_SOURCES
  src/vexointensityquantifier.cpp
  src/vexoconfigurationholder.cpp
  src/vexoabstractclassifier.cpp
)
list(APPEND VEXOCLCORE_TEST_SOURCES
  test/vexointensityquantifiertest.cpp
  test/vexoquantifierrulestest.cpp
  test/vexoconfigurationholdertest.cpp
  test/vexoabstractclassifiertest.cpp
  test/vexoclasshierarchytest.cpp
)
