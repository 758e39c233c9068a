# The region step of the feature classes: the mask's bounding box grown by a class's reach, the
# crops of image and mask, and the whole image's intensity range, kept per image state.
list(APPEND VEXOCLCORE_SOURCES
  src/vexofeatureregion.cpp)
list(APPEND VEXOCLCORE_TEST_SOURCES
  test/vexofeatureregiontest.cpp)
