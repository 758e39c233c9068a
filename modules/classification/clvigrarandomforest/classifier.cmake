# The forest classifiers: parameters, split search, multi-threaded training and prediction.
list(APPEND VEXOCLVIGRARANDOMFOREST_SOURCES
  src/classifier/vexoforestclassifierbase.cpp
  src/classifier/vexoforestthreads.cpp
  src/classifier/vexoforesttraining.cpp
  src/classifier/vexoforestprediction.cpp
  src/classifier/vexovigrarandomforestclassifier.cpp
  src/classifier/vexopurfclassifier.cpp)
list(APPEND VEXOCLVIGRARANDOMFOREST_TEST_SOURCES
  test/vexothresholdsplittest.cpp
  test/vexopuimpuritylosstest.cpp
  test/vexovigrarandomforestclassifiertest.cpp
  test/vexopurfclassifiertest.cpp)
