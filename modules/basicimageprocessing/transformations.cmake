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

# The sanitizer build compiles the pyramid and Laplacian kernels, nearly all ITK filter code, with
# AddressSanitizer alone: UBSan doubles their compile time. The functors they run are checked under
# UBSan by the functor test, which calls them directly.
if(VEXO_SANITIZE)
  set_source_files_properties(src/vexomultiresolutionkernel.cpp src/vexolaplacianofgaussiankernel.cpp
                              PROPERTIES COMPILE_OPTIONS "-fno-sanitize=undefined")
endif()
