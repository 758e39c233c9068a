# The random image sampler and its sampling kernels.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/vexorandomimagesampler.cpp
)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexorandomimagesamplertest.cpp
)
