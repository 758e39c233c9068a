# Offsets and the per-offset mean and deviation shared by the texture feature classes.
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexotextureoffsetstest.cpp)
