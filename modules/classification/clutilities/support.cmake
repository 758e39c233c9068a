# Feature-tool support: shared options, list splitting, the CSV result writer and the pixel accessors.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/vexoglobalimagefeaturesparameter.cpp
  src/vexosplitparametertovector.cpp
)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexoglobalimagefeaturesparametertest.cpp
  test/vexosplitparametertovectortest.cpp
)
