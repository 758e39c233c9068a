#ifndef VEXOTEXTUREOFFSETS_H
#define VEXOTEXTUREOFFSETS_H

#include <itkNeighborhood.h>
#include <itkOffset.h>

#include <vector>

#include "vexorunningmeananddeviation.h"

namespace vexo
{
  /** The offsets of a radius-1 neighbourhood that come before its centre, in neighbourhood order
   *  (first component fastest, every component starting at -1): 4 in 2-D, 13 in 3-D. The other
   *  half is covered by symmetry, since the texture matrices count each pair in both orders. */
  template <unsigned int D>
  std::vector<itk::Offset<D>> HalfNeighborhoodOffsets()
  {
    itk::Neighborhood<char, D> neighborhood;
    neighborhood.SetRadius(1);
    const unsigned int centre = neighborhood.GetCenterNeighborhoodIndex();
    std::vector<itk::Offset<D>> offsets;
    offsets.reserve(centre);
    for (unsigned int i = 0; i < centre; ++i)
      offsets.push_back(neighborhood.GetOffset(i));
    return offsets;
  }

  /** The half-neighbourhood offsets scaled by `range` (each component times range, truncated toward
   *  zero) and chosen by `direction`: 1, the single unscaled offset (0, 0, 1) in 3-D and (0, 0) in
   *  2-D; 2 to D + 1, the offsets that do not move along axis direction - 2; any other value, all. */
  template <unsigned int D>
  std::vector<itk::Offset<D>> SelectTextureOffsets(double range, int direction)
  {
    std::vector<itk::Offset<D>> offsets;
    if (direction == 1)
    {
      itk::Offset<D> single;
      single.Fill(0);
      if (D == 3)
        single[D - 1] = 1;
      offsets.push_back(single);
      return offsets;
    }
    for (const itk::Offset<D> &unit : HalfNeighborhoodOffsets<D>())
    {
      itk::Offset<D> scaled;
      for (unsigned int axis = 0; axis < D; ++axis)
        scaled[axis] = static_cast<itk::OffsetValueType>(static_cast<double>(unit[axis]) * range);
      const bool movesAlongDroppedAxis =
        direction >= 2 && direction <= static_cast<int>(D) + 1 && scaled[direction - 2] != 0;
      if (!movesAlongDroppedAxis)
        offsets.push_back(scaled);
    }
    return offsets;
  }
} // namespace vexo

#endif
