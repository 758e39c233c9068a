# The voxel-feature program's per-type filter chains (Gaussian, difference and Laplacian of Gaussians,
# Hessian eigenvalues, local statistics and histograms), compiled once per pixel type into a static
# library that VexoCLVoxelFeatures and VexoCLUtilities both link.
add_library(VexoCLVoxelFeatureChains STATIC
  src/voxelfeatures/voxelfeaturecomputationschar.cpp
  src/voxelfeatures/voxelfeaturecomputationsuchar.cpp
  src/voxelfeatures/voxelfeaturecomputationsshort.cpp
  src/voxelfeatures/voxelfeaturecomputationsushort.cpp
  src/voxelfeatures/voxelfeaturecomputationsint.cpp
  src/voxelfeatures/voxelfeaturecomputationsuint.cpp
  src/voxelfeatures/voxelfeaturecomputationsfloat.cpp
  src/voxelfeatures/voxelfeaturecomputationsdouble.cpp)
set_target_properties(VexoCLVoxelFeatureChains PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(VexoCLVoxelFeatureChains PUBLIC VexoImageBridge VexoCLFeatureFilters)

# vexo::CLUtil, the classification utilities: the operations by group, the morphology's per-type work
# in two sources by pixel width.
list(APPEND VEXOCLUTILITIES_SOURCES
  src/clutil/vexoclutillabels.cpp
  src/clutil/vexoclutilcomponents.cpp
  src/clutil/vexoclutilmasks.cpp
  src/clutil/vexoclutilfilters.cpp
  src/clutil/vexoclutilmorphology.cpp
  src/clutil/vexoclutilmorphology8to16bit.cpp
  src/clutil/vexoclutilmorphology32to64bit.cpp
  src/clutil/vexoclutiltransform.cpp)
list(APPEND VEXOCLUTILITIES_TEST_SOURCES
  test/vexoclutiltest.cpp
  test/vexoclutillabelstest.cpp
  test/vexoclutilmaskstest.cpp
  test/vexoclutilmorphologytest.cpp
  test/vexoclutilfilterstest.cpp
  test/vexoclutiltransformtest.cpp)
# ITK's connected-component filter walks a neighbourhood over an image without voxels to find its
# line offsets: pointer arithmetic on null that does no harm but stops the sanitizer build.
if(VEXO_SANITIZE)
  set_source_files_properties(src/clutil/vexoclutilcomponents.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=pointer-overflow)
endif()
# VexoCLUtilities itself is made after every part's list is read.
cmake_language(DEFER CALL target_link_libraries VexoCLUtilities PRIVATE VexoCLVoxelFeatureChains)
