# The ".forest" file, the forest serializer and its factory, the label-set reader and the module's
# start-up.
list(APPEND VEXOCLVIGRARANDOMFOREST_SOURCES
  src/io/vexoforestfilecheck.cpp
  src/io/vexorandomforestfileio.cpp
  src/io/vexovigrarandomforestclassifierserializer.cpp
  src/io/vexodummylsetfilereader.cpp
  src/io/vexomoduleactivator.cpp
  src/io/vexoclvigrarandomforestmodule.cpp)
list(APPEND VEXOCLVIGRARANDOMFOREST_TEST_SOURCES
  test/vexorandomforestfileiotest.cpp
  test/vexovigrarandomforestclassifierserializertest.cpp
  test/vexodummylsetfilereadertest.cpp
  test/vexomoduleactivatortest.cpp
  src/io/vexomoduleactivator.cpp)
