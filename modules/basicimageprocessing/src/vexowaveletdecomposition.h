#ifndef VEXOWAVELETDECOMPOSITION_H
#define VEXOWAVELETDECOMPOSITION_H

#include <itkImage.h>

#include <cstddef>
#include <vector>

#include "vexotransformationoperation.h"

namespace vexo
{
  namespace wavelets
  {
    /** Padding of one axis: `before` samples go before the data, the padded extent is `padded`. */
    struct AxisPadding
    {
      std::size_t extent = 0;
      std::size_t before = 0;
      std::size_t padded = 0;
    };

    /** The smallest p >= 0 such that extent + p has no prime factor above 3 (1 counts as such). */
    std::size_t PadAmount(std::size_t extent);

    /** Per axis: the pad amount P, of which floor(P/2) goes before the data. */
    std::vector<AxisPadding> ComputePadding(const std::vector<std::size_t> &extents);

    /** The count checks, before anything is computed; each failure is an itk::ExceptionObject. The
     *  level check halves the padded extents, so any level count is safe to pass. */
    void CheckCounts(unsigned int levels, unsigned int bands, const std::vector<AxisPadding> &padding);

    /** The decomposition of an already padded image (any origin, spacing and direction, which the
     *  results keep, with the spacing scaled per level). `padded` is released once transformed.
     *  Appends L * B + 1 images to `result`. Compiled for D = 2 and 3. */
    template <unsigned int D>
    void DecomposeWavelet(typename itk::Image<double, D>::Pointer padded,
                          unsigned int levels,
                          unsigned int bands,
                          WaveletType wavelet,
                          std::vector<Image::Pointer> &result);
  } // namespace wavelets
} // namespace vexo

#endif
