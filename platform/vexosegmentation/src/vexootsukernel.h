#ifndef VEXOOTSUKERNEL_H
#define VEXOOTSUKERNEL_H

// The typed Otsu step. Its definition is compiled in the kernel files only, split by dimension.

#include <itkImage.h>

#include "vexocoreimage.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  struct OtsuSettings
  {
    unsigned int numberOfThresholds;
    bool valleyEmphasis;
    unsigned int numberOfBins;
  };

  /** Classifies `input` with ITK's multiple-threshold Otsu filter and hands the unsigned char
   *  labels to `output`, which takes over their memory. */
  template <typename T, unsigned int D>
  void ClassifyByOtsu(const itk::Image<T, D> *input, const OtsuSettings &settings, Image *output);
} // namespace vexo

#define VEXO_OTSU_INSTANCE(T, D) \
  template void vexo::ClassifyByOtsu<T, D>(const itk::Image<T, D> *, const vexo::OtsuSettings &, vexo::Image *);

#endif
