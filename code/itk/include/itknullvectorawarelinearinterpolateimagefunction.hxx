/*
 * Sums the pixels at the 2^D grid points around a continuous index, each weighted by its
 * closeness, and gives up as soon as one with weight holds the marker. Corners of zero weight are
 * skipped before their pixel is read, so they can neither blend in nor trigger the marker. Nothing
 * is kept between calls.
 */
#ifndef itknullvectorawarelinearinterpolateimagefunction_hxx
#define itknullvectorawarelinearinterpolateimagefunction_hxx

#include "itknullvectorawarelinearinterpolateimagefunction.h"

#include <itkMath.h>

namespace itk
{
  namespace orv
  {
    template <class TInputImage, class TCoordRep>
    typename NULLVectorAwareLinearInterpolateImageFunction<TInputImage, TCoordRep>::OutputType
    NULLVectorAwareLinearInterpolateImageFunction<TInputImage, TCoordRep>::EvaluateAtContinuousIndex(
      const ContinuousIndexType &index) const
    {
      using InternalType = typename ContinuousIndexType::ValueType;
      const InputImageType *const image = this->GetInputImage();

      IndexType baseIndex;
      InternalType distance[ImageDimension];
      for (unsigned int d = 0; d < ImageDimension; ++d)
      {
        // Floor instead of truncation keeps the distance from 0 to 1 for negative indices too:
        // -0.25 gives base -1 and distance 0.75.
        baseIndex[d] = Math::Floor<IndexValueType>(index[d]);
        distance[d] = index[d] - static_cast<InternalType>(baseIndex[d]);
      }

      OutputType output;
      output.Fill(0.0);
      InternalType totalWeight = 0.0;
      constexpr unsigned int neighbours = 1u << ImageDimension;
      for (unsigned int n = 0; n < neighbours; ++n)
      {
        InternalType weight = 1.0;
        IndexType neighbour;
        for (unsigned int d = 0; d < ImageDimension; ++d)
        {
          // Bit d of n picks the upper neighbour on axis d. Each side is clamped only at its own
          // end, so the index must lie in the buffer or less than a pixel beyond it.
          if (n & (1u << d))
          {
            neighbour[d] = baseIndex[d] + 1;
            if (neighbour[d] > this->m_EndIndex[d])
              neighbour[d] = this->m_EndIndex[d];
            weight *= distance[d];
          }
          else
          {
            neighbour[d] = baseIndex[d];
            if (neighbour[d] < this->m_StartIndex[d])
              neighbour[d] = this->m_StartIndex[d];
            weight *= 1.0 - distance[d];
          }
        }
        if (weight == 0.0)
          continue;

        const PixelType &value = image->GetPixel(neighbour);
        if (this->UseNullVector)
        {
          bool isNull = true;
          for (unsigned int k = 0; k < Dimension && isNull; ++k)
            isNull = value[k] == this->NullVector[k];
          if (isNull)
          {
            // A marker is never averaged with its neighbours.
            OutputType marker;
            for (unsigned int k = 0; k < Dimension; ++k)
              marker[k] = this->NullVector[k];
            return marker;
          }
        }
        for (unsigned int k = 0; k < Dimension; ++k)
          output[k] += weight * static_cast<InternalType>(value[k]);
        totalWeight += weight;
        // On a grid point the first corner has weight 1, so the loop ends after one read.
        if (totalWeight == 1.0)
          break;
      }
      return output;
    }
  } // namespace orv
} // namespace itk

#endif
