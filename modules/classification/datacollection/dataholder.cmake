# The collection itself and the library's module registration.
list(APPEND VEXODATACOLLECTION_SOURCES
  dataholder/vexodatacollection.cpp
  dataholder/vexodatacollectionmodule.cpp)
list(APPEND VEXODATACOLLECTION_TEST_SOURCES
  test/vexodatacollectiontest.cpp)
