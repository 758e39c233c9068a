# Overlap statistics of label images against a gold standard, and their sweep over the thresholds
# of a two-class decision.
list(APPEND VEXODATACOLLECTION_SOURCES
  utilities/vexocollectionstatistic.cpp
  utilities/vexocostingstatistic.cpp)
list(APPEND VEXODATACOLLECTION_TEST_SOURCES
  test/vexocollectionstatistictest.cpp
  test/vexocostingstatistictest.cpp)
