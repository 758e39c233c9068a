#ifndef ORVFIELDREPRESENTATIONDESCRIPTOR_H
#define ORVFIELDREPRESENTATIONDESCRIPTOR_H

#include "orvsdstreaminginterface.h"
#include "orvvolumesize.h"

#include <itkImage.h>
#include <itkImageRegion.h>
#include <itkMatrix.h>
#include <itkPoint.h>
#include <itkVector.h>

#include <cstdint>

namespace orv
{
  namespace core
  {
    /** The regular grid of a dense field: physical extent (grid points times spacing per axis),
     *  origin of the first grid point, spacing and direction (column i is axis i's direction).
     *  The setters take any value; a descriptor read from structured data must describe a grid. */
    template <unsigned int VDimensions>
    class FieldRepresentationDescriptor : public itk::LightObject, public structuredData::StreamingInterface
    {
    public:
      using Self = FieldRepresentationDescriptor;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(FieldRepresentationDescriptor, itk::LightObject);

      static constexpr unsigned int Dimensions = VDimensions;

      using SizeType = continuous::VolumeSize<VDimensions>;
      using PointType = itk::Point<double, VDimensions>;
      using SpacingType = itk::Vector<double, VDimensions>;
      using DirectionType = itk::Matrix<double, VDimensions, VDimensions>;
      using ImageRegionType = itk::ImageRegion<VDimensions>;

      SizeType getSize() const { return m_Size; }
      void setSize(const SizeType &size) { m_Size = size; }
      PointType getOrigin() const { return m_Origin; }
      void setOrigin(const PointType &origin) { m_Origin = origin; }
      SpacingType getSpacing() const { return m_Spacing; }
      void setSpacing(const SpacingType &spacing) { m_Spacing = spacing; }
      DirectionType getDirection() const { return m_Direction; }
      void setDirection(const DirectionType &direction) { m_Direction = direction; }

      /** The region of an image grid with `imageOrigin`, this spacing and `imageDirection` that this
       *  descriptor covers: its origin as an index (a half step rounds up) and its grid points per
       *  axis. The directions must be equal. */
      ImageRegionType getRepresentedLocalImageRegion(const PointType &imageOrigin, const DirectionType &imageDirection) const;

      /** Grid points that an extent holds at a spacing: floor(size / spacing), a quotient within
       *  1e-8 (relative) of a whole number taken as that number, since the 10-digit text form loses
       *  the last bits (43 points at 0.1 read back as an extent of 4.3, a quotient of
       *  42.99999999999999). */
      static double gridPointCount(double size, double spacing);

    protected:
      FieldRepresentationDescriptor();
      ~FieldRepresentationDescriptor() override = default;

      void PrintSelf(std::ostream &os, itk::Indent indent) const override;
      structuredData::Element::Pointer streamToSDInternal() const override;
      /** Replaces all four members only when the element holds a valid grid. */
      void streamFromSDInternal(const structuredData::Element *element) override;

    private:
      SizeType m_Size;
      PointType m_Origin;
      SpacingType m_Spacing;
      DirectionType m_Direction;
    };

    /** The grid of a field image in memory: its largest possible region's pixel counts times the
     *  spacing as extent, its origin, spacing and direction. */
    template <unsigned int VDimensions>
    typename FieldRepresentationDescriptor<VDimensions>::Pointer
    createFieldRepresentation(const itk::Image<itk::Vector<double, VDimensions>, VDimensions> &image);
  } // namespace core
} // namespace orv

#include "orvfieldrepresentationdescriptor.hxx"

#endif
