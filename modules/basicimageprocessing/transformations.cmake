# Transformations (Laplacian of Gaussian, pyramid, resampling of images and masks) and mask
# cleaning. The typed steps are compiled in four kernel files; the dispatchers see their
# declarations only. The mapping comes from the registration stand-in.
list(APPEND VEXOBASICIMAGEPROCESSING_SOURCES
  src/vexotransformationoperation.cpp
  src/vexomaskcleaningoperation.cpp
  src/vexolaplacianofgaussiankernel.cpp
  src/vexomultiresolutionkernel.cpp
  src/vexoresamplekernels.cpp
  src/vexomaskcleaningkernels.cpp)
list(APPEND VEXOBASICIMAGEPROCESSING_TEST_SOURCES
  test/vexotransformationfunctorstest.cpp
  test/vexotransformationoperationtest.cpp
  test/vexoresampleimagetest.cpp
  test/vexomaskcleaningoperationtest.cpp)
