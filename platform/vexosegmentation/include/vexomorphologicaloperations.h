#ifndef VEXOMORPHOLOGICALOPERATIONS_H
#define VEXOMORPHOLOGICALOPERATIONS_H

#include "vexocoreimage.h"

namespace vexo
{
  /** Texts of the operations' errors; the element-type, radius and pixel-type texts are followed
   *  by the value given. */
  constexpr const char *MorphologyNoImageText = "MorphologicalOperations: no image given";
  constexpr const char *MorphologyPixelTypeText =
    "MorphologicalOperations: the mask must hold unsigned char voxels, not ";
  constexpr const char *MorphologyElementTypeText =
    "MorphologicalOperations::Closing: structuring element type 7 (ball) is supported, not ";
  constexpr const char *MorphologyRadiusText = "MorphologicalOperations::Closing: the radius must not be negative: ";

  /** Binary morphology on masks of unsigned char in 2-D or 3-D, foreground 1. Each operation
   *  replaces the content of the image the handle holds, so every holder of it sees the result;
   *  voxels that the operation does not make foreground keep their value. Other pixel types and
   *  dimensions are refused with vexo::Exception or the dispatch's exception. */
  class MorphologicalOperations
  {
  public:
    /** The structuring element of Closing. Ball is a ball of `radius` voxels in 3-D and a disc of
     *  that radius in 2-D. The underlying int lets a caller pass any number, which is refused. */
    enum StructuralElementType : int
    {
      Ball = 7
    };

    /** Sets to 1 every background region of the mask that does not touch the image border (face
     *  connectivity: 4 neighbours in 2-D, 6 in 3-D). */
    static void FillHoles(Image::Pointer &image);

    /** Dilation followed by erosion with the structuring element; the border of the image does
     *  not erode the mask. */
    static void Closing(Image::Pointer &image, int radius, StructuralElementType structuralElement);
  };
} // namespace vexo

#endif
