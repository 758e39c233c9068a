# The file I/O facade: reader and writer services, their registry and the built-in image formats.
list(APPEND VEXOCORE_SOURCES
  src/io/vexocustommimetype.cpp
  src/io/vexoabstractfilereader.cpp
  src/io/vexoabstractfilewriter.cpp
  src/io/vexoabstractfileio.cpp
  src/io/vexoioutil.cpp
  src/io/vexopreferencelistreaderoptionsfunctor.cpp
  src/io/vexoitkimageio.cpp
  src/io/vexodicomimagereader.cpp
  src/io/vexocoremodule.cpp
)
list(APPEND VEXOCORE_TEST_SOURCES
  test/vexoioutiltest.cpp
  test/vexoimageiotest.cpp
)
# The file services register with the micro-services registry.
list(APPEND VEXOCORE_EXTRA_LIBS CppMicroServices)
