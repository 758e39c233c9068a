# Inverse kernels: the inverting kernel loader, the kernel inverters and their stacks, the two
# field-inversion functors and the iterative inverse source, instantiated for 2 and 3 dimensions
# in these sources only.
target_sources(ORVIO PRIVATE
  source/orvinvertingkernelloader.cpp
  source/orvinverseregistrationkernelgenerator.cpp
  source/orvkernelinverterloadpolicy.cpp
  source/orvdefaultkernelinverter.cpp
  source/orvnullregistrationkernelinverter.cpp
  source/orvfieldbyfieldinversionfunctor.cpp
  source/orvfieldbymodelinversionfunctor.cpp)

if(TARGET ORVIOTests)
  target_sources(ORVIOTests PRIVATE
    test/orvinvertingkernelloadertest.cpp
    test/orvkernelinvertertest.cpp
    test/orvfieldinversiontest.cpp)
endif()
