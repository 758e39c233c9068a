#ifndef VEXODRAWABLEVOXELS_H
#define VEXODRAWABLEVOXELS_H

// The scalar voxel types the rendering layer reads, as a visit of one typed function. The core
// library sits below the image bridge's pixel-type dispatch, so it names the eight types itself.

#include "vexopixeltype.h"

namespace vexo
{
  namespace drawing
  {
    /** Calls `visit(T())` with the C++ type of a scalar pixel of one of the eight drawable
     *  component types and returns true; returns false for any other pixel. */
    template <class Visit>
    bool VisitDrawableType(const PixelType &type, Visit &&visit)
    {
      if (type.GetNumberOfComponents() != 1 || type.GetPixelType() != itk::IOPixelEnum::SCALAR)
        return false;
      switch (type.GetComponentType())
      {
        case itk::IOComponentEnum::CHAR:
          visit(static_cast<signed char>(0));
          return true;
        case itk::IOComponentEnum::UCHAR:
          visit(static_cast<unsigned char>(0));
          return true;
        case itk::IOComponentEnum::SHORT:
          visit(static_cast<short>(0));
          return true;
        case itk::IOComponentEnum::USHORT:
          visit(static_cast<unsigned short>(0));
          return true;
        case itk::IOComponentEnum::INT:
          visit(0);
          return true;
        case itk::IOComponentEnum::UINT:
          visit(0u);
          return true;
        case itk::IOComponentEnum::FLOAT:
          visit(0.0f);
          return true;
        case itk::IOComponentEnum::DOUBLE:
          visit(0.0);
          return true;
        default:
          return false;
      }
    }
  } // namespace drawing
} // namespace vexo

#endif
