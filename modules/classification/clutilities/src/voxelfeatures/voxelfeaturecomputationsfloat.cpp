// The voxel-feature computations for float images, in 2-D and 3-D.
#define VOXEL_FEATURE_DEFINING_COMPUTATIONS
#include "voxelfeaturecomputations.hxx"

VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(, float)
