# Feature-tool support: shared options, list splitting, the CSV result writer and the pixel accessors.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/vexofeatureresultwritter.cpp
  src/vexoglobalimagefeaturesparameter.cpp
  src/vexoimagepixelaccessorinstances.cpp
  src/vexosplitparametertovector.cpp
)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexofeatureresultwrittertest.cpp
  test/vexoglobalimagefeaturesparametertest.cpp
  test/vexoimagepixelaccessortest.cpp
  test/vexologstreamoperatorstest.cpp
  test/vexosplitparametertovectortest.cpp
)
