#ifndef RESAMPLEIMAGETOREFERENCE_H
#define RESAMPLEIMAGETOREFERENCE_H

// The typed step of VexoCLResampleImageToReference. Its definition is compiled in the kernel files
// only, split by dimension.

#include <itkImage.h>

#include <string>

#include "vexocoreimage.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  constexpr const char *ResampleLogText = "writing result to: ";
  constexpr const char *ResampleFunctionName = "ResampleImageToReferenceFunction";

  /** Samples `moving` at the physical positions of the voxels of `reference` (identity transform,
   *  linear interpolation; 0 outside the moving image) and saves the result, which has the
   *  reference's grid and pixel type, to `outputPath`. The moving values are converted to T before
   *  the interpolation (vexo::CastToItkImage: double 300.7 becomes 255 in unsigned char). The moving
   *  image must have dimension D; the dispatch's exception is thrown otherwise. */
  template <typename T, unsigned int D>
  void ResampleImageToReferenceFunction(itk::Image<T, D> *reference, Image::Pointer moving, std::string outputPath);
} // namespace vexo

#define VEXO_RESAMPLE_TO_REFERENCE_INSTANCE(T, D) \
  template void vexo::ResampleImageToReferenceFunction<T, D>(itk::Image<T, D> *, vexo::Image::Pointer, std::string);

#endif
