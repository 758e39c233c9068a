#ifndef LUNGPHANTOM_H
#define LUNGPHANTOM_H

// A chest CT phantom for the lung segmentation, in proportion to its size: a disc of air (the field
// of view) with air padding outside it, a body cylinder, two ellipsoid lungs and a tube joining
// them through the centre. Shared by the program's tests and its benchmark.

#include <itkImage.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <cmath>

namespace vexotest
{
  class LungPhantom
  {
  public:
    enum class Tissue
    {
      Padding,
      Air,
      Body,
      Lung,
      Tube
    };
    static constexpr short PaddingValue = -3024;
    static constexpr short AirValue = -1024;
    static constexpr short LungValue = -850;
    static constexpr short BodyValue = 40;

    /** `padding` false fills the outside of the field of view with air as well. */
    LungPhantom(itk::Size<3> size, bool padding) : m_Size(size), m_Padding(padding) {}

    /** In the plane, lengths are fractions of the first size: the field of view has radius 0.47,
     *  the body 0.38; the lungs are centred at x = +-0.2 with semi-axes 0.1 (x), 0.2 (y) and 0.35
     *  of the third size (z), so that 0.2 of the first size separates them (12.8 voxels at 64);
     *  the tube of radius 0.04 runs along x between the lung centres. */
    Tissue At(const itk::Index<3> &index) const
    {
      const double nx = static_cast<double>(m_Size[0]);
      const double u = (static_cast<double>(index[0]) + 0.5) / nx - 0.5;
      const double v = (static_cast<double>(index[1]) + 0.5 - 0.5 * static_cast<double>(m_Size[1])) / nx;
      const double w = (static_cast<double>(index[2]) + 0.5) / static_cast<double>(m_Size[2]) - 0.5;
      const double inPlane = u * u + v * v;
      if (inPlane > 0.47 * 0.47)
        return m_Padding ? Tissue::Padding : Tissue::Air;
      if (inPlane > 0.38 * 0.38)
        return Tissue::Air;
      const double lx = (std::abs(u) - 0.2) / 0.1, ly = v / 0.2, lz = w / 0.35;
      if (lx * lx + ly * ly + lz * lz <= 1.0)
        return Tissue::Lung;
      const double tubeZ = w * static_cast<double>(m_Size[2]) / nx;
      if (std::abs(u) <= 0.2 && v * v + tubeZ * tubeZ <= 0.04 * 0.04)
        return Tissue::Tube;
      return Tissue::Body;
    }

    static short Value(Tissue tissue)
    {
      switch (tissue)
      {
        case Tissue::Padding:
          return PaddingValue;
        case Tissue::Air:
          return AirValue;
        case Tissue::Body:
          return BodyValue;
        default:
          return LungValue;
      }
    }

    itk::Image<short, 3>::Pointer MakeImage() const
    {
      using ImageType = itk::Image<short, 3>;
      auto image = ImageType::New();
      image->SetRegions(m_Size);
      image->Allocate();
      for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
        it.Set(Value(At(it.GetIndex())));
      return image;
    }

  private:
    itk::Size<3> m_Size;
    bool m_Padding;
  };
} // namespace vexotest

#endif
