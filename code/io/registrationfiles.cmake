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
  # The tests use the library's instances of the kernels (orvkernelinstances.h) instead of their own.
  target_include_directories(ORVIOTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/source)
  target_sources(ORVIOTests PRIVATE
    test/orvregistrationfilereadertest.cpp
    test/orvkernelloadertest.cpp
    test/orvfieldkernelloadertest.cpp)
endif()
