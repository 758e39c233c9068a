# The data-collection XML file: its reader (with the collections built from folders of image series)
# and its writers.
list(APPEND VEXODATACOLLECTION_SOURCES
  readerwriter/vexocollectionreader.cpp
  readerwriter/vexocollectionwriter.cpp)
list(APPEND VEXODATACOLLECTION_TEST_SOURCES
  test/vexocollectionreadertest.cpp
  test/vexocollectionwritertest.cpp
  test/vexocollectionfolderstest.cpp)
