#ifndef HEADCTSAMPLING_H
#define HEADCTSAMPLING_H

// The random sample of labelled voxels that VexoNativeHeadCTSegmentation trains on.

#include <itkImage.h>

#include "vexocoreimage.h"

namespace vexo::headct
{
  /** A draw of vexo::DrawRand15 (0 to 32767) below this keeps a voxel: 328 of 32768, the
   *  r / 32767.0 < 0.01 of a 15-bit draw. */
  constexpr int AcceptedDraws = 328;

  /** A new image of the mask's grid and pixel type, 0 except at up to `budget` sampled voxels, which
   *  hold their mask value. A voxel is labelled where the mask is above 0. With at most `budget`
   *  labelled voxels all of them are taken; otherwise the labelled voxels not yet taken are walked
   *  in scan order, again and again, each kept on a draw below AcceptedDraws, until `budget` are
   *  taken (so the sample leans to the first slices of a large volume). The C library's generator is
   *  seeded with the current second at each call. Returns the number of sampled voxels. */
  template <typename T>
  unsigned int SampleLabelledVoxels(itk::Image<T, 3> *mask, Image::Pointer &sample, unsigned int budget);

  /** The same for a toolkit image of one of the eight scalar pixel types; 3-D only. */
  unsigned int SampleLabelledVoxels(const Image::Pointer &mask, Image::Pointer &sample, unsigned int budget);
} // namespace vexo::headct

#endif
