# Logistic regression by iteratively reweighted least squares.
list(APPEND VEXOCLIMPORTANCEWEIGHTING_SOURCES
  src/vexogeneralizedlinearmodel.cpp)
list(APPEND VEXOCLIMPORTANCEWEIGHTING_TEST_SOURCES
  test/vexogeneralizedlinearmodeltest.cpp)
