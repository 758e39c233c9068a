# Isotropic wavelets: the forward decomposition in the frequency domain. The decomposition needs ITK's
# FFTW (double): the deeper levels reach extents such as 13 that VNL's FFT refuses. Only the cast to
# double depends on the pixel type (vexowaveletforward.cpp); the decomposition is compiled once per
# dimension (vexowaveletdecomposition.cpp).
if(NOT ITK_USE_FFTWD)
  message(FATAL_ERROR "VexoBasicImageProcessing's wavelets need ITK built with FFTW for double "
                      "(ITK_USE_FFTWD); this ITK (${ITK_DIR}) was built without it.")
endif()
list(APPEND VEXOBASICIMAGEPROCESSING_SOURCES
  src/vexowaveletforward.cpp
  src/vexowaveletdecomposition.cpp)
list(APPEND VEXOBASICIMAGEPROCESSING_TEST_SOURCES
  test/vexowaveletforwardtest.cpp)
# The expected outputs of the decomposition, read by the tests from the source tree.
set_source_files_properties(test/vexowaveletforwardtest.cpp PROPERTIES
  COMPILE_DEFINITIONS "VEXO_WAVELET_TEST_DATA_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}/test/data/wavelets\"")
