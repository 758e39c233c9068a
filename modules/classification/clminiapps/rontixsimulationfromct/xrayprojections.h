#ifndef XRAYPROJECTIONS_H
#define XRAYPROJECTIONS_H

// The computation of VexoRontixSimulationFromCT: simulated X-ray projections of a CT image along its
// three axes, of the image as it is and with the voxels of a mask replaced by a chosen CT value.

#include <itkImage.h>

#include <string>

#include "vexocoreimage.h"

namespace vexo
{
  namespace xray
  {
    /** The six files, each the output prefix followed directly by one of these, in the order they
     *  are made: sums along z, y and x, then the same with masked voxels replaced. */
    constexpr const char *ProjectionSuffixes[6] = {"1.nrrd", "2.nrrd", "3.nrrd", "1m.nrrd", "2m.nrrd", "3m.nrrd"};
    /** The start of the error for a mask of another size; CheckMaskSize adds the sizes. */
    constexpr const char *MaskSizeText = "The mask and the CT image differ in size: mask size ";
    constexpr const char *MaskTypeText = "The mask cannot be read as a scalar image of the CT image's dimension: ";
  } // namespace xray

  /** What the program passes on from its options. */
  struct ProjectionParameters
  {
    /** false: voxels whose mask value is not 0 are replaced; true: those whose mask value is 0. */
    bool invert = false;
    /** The CT value put in place of a replaced voxel. */
    float zeroValue = 0.0f;
  };

  /** A voxel of CT value v contributes max(0, (v + 1024) / 1000), a replaced voxel
   *  max(0, (zeroValue + 1024) / 1000) instead. The sums along z, y and x (2-D images of double with
   *  the spacing of the two axes they span; a 2-D CT counts as one slice of spacing 1.0) are written
   *  to `output` followed by each suffix, all six files or none. The mask (any scalar type, 0 or not
   *  0 after conversion to unsigned char) must have the image's dimension and size: vexo::Exception
   *  before anything is computed otherwise. Each projection pixel sums its voxels in ascending
   *  order along its axis; the work runs on ITK's threads with one owner per pixel, so the sums
   *  do not depend on their number. */
  template <typename TImage>
  void ComputeXRayProjections(const TImage *image, Image::Pointer mask, std::string output, ProjectionParameters parameters);

#define VEXO_XRAY_INSTANCES(prefix, D)                                                                                            \
  prefix template void ComputeXRayProjections(const itk::Image<char, D> *, Image::Pointer, std::string, ProjectionParameters);           \
  prefix template void ComputeXRayProjections(const itk::Image<unsigned char, D> *, Image::Pointer, std::string, ProjectionParameters);  \
  prefix template void ComputeXRayProjections(const itk::Image<short, D> *, Image::Pointer, std::string, ProjectionParameters);          \
  prefix template void ComputeXRayProjections(const itk::Image<unsigned short, D> *, Image::Pointer, std::string, ProjectionParameters); \
  prefix template void ComputeXRayProjections(const itk::Image<int, D> *, Image::Pointer, std::string, ProjectionParameters);            \
  prefix template void ComputeXRayProjections(const itk::Image<unsigned int, D> *, Image::Pointer, std::string, ProjectionParameters);   \
  prefix template void ComputeXRayProjections(const itk::Image<float, D> *, Image::Pointer, std::string, ProjectionParameters);          \
  prefix template void ComputeXRayProjections(const itk::Image<double, D> *, Image::Pointer, std::string, ProjectionParameters);

  // Compiled once per dimension, in xrayprojections2d.cpp and xrayprojections3d.cpp.
#ifndef VEXO_XRAY_DEFINING_INSTANCES
  VEXO_XRAY_INSTANCES(extern, 2)
  VEXO_XRAY_INSTANCES(extern, 3)
#endif
} // namespace vexo

#endif
