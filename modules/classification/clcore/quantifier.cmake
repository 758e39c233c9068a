# Intensity quantifier, configuration holder, classifier base and ITK memory adoption.
list(APPEND VEXOCLCORE_SOURCES
  src/vexointensityquantifier.cpp
)
list(APPEND VEXOCLCORE_TEST_SOURCES
  test/vexointensityquantifiertest.cpp
)
