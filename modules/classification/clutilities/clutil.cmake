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
