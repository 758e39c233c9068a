# Registration file reading: the reader, the kernel loaders and their stack, the field files'
# checks and reading. The loaders, the field functor and the kernels they build are instantiated
# for 2 and 3 dimensions in these sources only.
target_sources(ORVIO PRIVATE
  source/orvregistrationfilereader.cpp
  source/orvregistrationkernelloadrequest.cpp
  source/orvregistrationkernelloaderbase.cpp
  source/orvkernelloaderloadpolicy.cpp
  source/orvmatrixmodelbasedkernelloader.cpp
  source/orvnullregistrationkernelloader.cpp
  source/orvfieldkernelloaderbase.cpp
  source/orvfieldkernelloader.cpp
  source/orvlazyfilefieldkernelloader.cpp
  source/orvfieldbyfileloadfunctor.cpp
  source/orvfieldfilechecks.cpp
  source/orvkernelinstances.cpp)
target_link_libraries(ORVIO PUBLIC ORVITK)

if(TARGET ORVIOTests)
  target_sources(ORVIOTests PRIVATE
    test/orvregistrationfilereadertest.cpp
    test/orvkernelloadertest.cpp
    test/orvfieldkernelloadertest.cpp)
endif()

# Fuzz target of the registration file reader (clang's libFuzzer; see scripts/fuzz-image-loading.sh).
if(VEXO_BUILD_FUZZERS)
  add_executable(ORVRegistrationFileFuzzer fuzz/orvregistrationfilefuzzer.cpp)
  target_link_libraries(ORVRegistrationFileFuzzer PRIVATE ORVIO ITKIOMeta ITKIONRRD ITKIONIFTI ITKIOVTK)
  target_link_options(ORVRegistrationFileFuzzer PRIVATE -fsanitize=fuzzer)
endif()
