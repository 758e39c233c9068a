/*
 * Converts the grid of a dense field between three forms: an image in memory, a structured data
 * element and an index region of another image. A descriptor filled from an image or through the
 * setters is not checked, while one read from an element is checked before a member changes. The
 * region calculation therefore tests direction, spacing and size itself before it computes with
 * them. The size is a physical length, so the reader and the region calculation both recover the
 * number of grid points through gridPointCount and agree on it.
 */
#ifndef ORVFIELDREPRESENTATIONDESCRIPTOR_HXX
#define ORVFIELDREPRESENTATIONDESCRIPTOR_HXX

#include "orvfieldrepresentationdescriptor.h"

#include <vnl/vnl_det.h>

#include <cmath>
#include <sstream>

namespace orv
{
  namespace core
  {
    namespace detail
    {
      /** 2^63: the first value that no signed 64-bit index holds. */
      constexpr double IndexLimit = 9223372036854775808.0;
    } // namespace detail

    template <unsigned int VDimensions>
    FieldRepresentationDescriptor<VDimensions>::FieldRepresentationDescriptor()
    {
      // The zero spacing describes no grid: until setSpacing or a read replaces it,
      // getRepresentedLocalImageRegion throws. m_Size is not set here and holds what its own
      // default constructor gives.
      m_Origin.Fill(0.0);
      m_Spacing.Fill(0.0);
      m_Direction.SetIdentity();
    }

    template <unsigned int VDimensions>
    double FieldRepresentationDescriptor<VDimensions>::gridPointCount(double size, double spacing)
    {
      // Nothing is checked here: a zero spacing gives infinity or NaN, so both callers test the
      // spacing first.
      double quotient = size / spacing;
      const double whole = std::round(quotient);
      // For 4.3 / 0.1 the distance to 43 is about 7e-15, far below the tolerance of 4.3e-7, so the
      // result is 43 where floor alone would give 42. A quotient of 42.5 is 0.5 away from a whole
      // number and still floors to 42.
      if (std::abs(quotient - whole) <= 1e-8 * std::abs(quotient))
        quotient = whole;
      return std::floor(quotient);
    }

    template <unsigned int VDimensions>
    typename FieldRepresentationDescriptor<VDimensions>::ImageRegionType
    FieldRepresentationDescriptor<VDimensions>::getRepresentedLocalImageRegion(const PointType &imageOrigin,
                                                                              const DirectionType &imageDirection) const
    {
      // The comparison is exact, without a tolerance. With equal directions the axes of the field
      // run along those of the image, which is what lets a plain index and size per axis describe
      // the covered box.
      if (m_Direction != imageDirection)
        orvExceptionInstanceMacro(ExceptionObject,
                                  "Directions of field representation and image are not the same. Cannot determin image region. Field direction: "
                                    << m_Direction << "; image direction: " << imageDirection);
      // A singular direction has no inverse, so it is refused before GetInverse is reached. This
      // failure is thrown directly as an itk::ExceptionObject, while the other checks of this
      // method go through the exception macro.
      if (vnl_det(m_Direction.GetVnlMatrix()) == 0.0)
      {
        std::ostringstream description;
        description << "itk::ERROR: " << this->GetNameOfClass() << "(" << static_cast<const void *>(this)
                    << "): Bad direction, determinant is 0. Direction is " << m_Direction;
        throw itk::ExceptionObject(repositorySourcePath(__FILE__), __LINE__, description.str(), "unknown");
      }
      // The negated condition also catches NaN, which fails every comparison. A zero spacing would
      // turn a column of the scaled matrix into zeros and make it singular, so this test has to
      // come before the inversion.
      for (unsigned int i = 0; i < VDimensions; ++i)
        if (!(std::isfinite(m_Spacing[i]) && m_Spacing[i] > 0.0))
          orvExceptionInstanceMacro(ExceptionObject, "Cannot determin image region. Spacing of axis "
                                                       << i << " is not a positive number: " << m_Spacing[i]);

      // Scaling column j by the spacing of axis j gives the matrix from index steps to physical
      // offsets, and its inverse leads back. With an identity direction and spacing (2, 0.5), the
      // inverse has the diagonal (0.5, 2), so an origin offset of (3, 1) becomes the position
      // (1.5, 2).
      DirectionType scaled = m_Direction;
      for (unsigned int i = 0; i < VDimensions; ++i)
        for (unsigned int j = 0; j < VDimensions; ++j)
          scaled[i][j] *= m_Spacing[j];
      const DirectionType pointToIndex(scaled.GetInverse());

      ImageRegionType region;
      for (unsigned int i = 0; i < VDimensions; ++i)
      {
        double position = 0.0;
        for (unsigned int j = 0; j < VDimensions; ++j)
          position += pointToIndex[i][j] * (m_Origin[j] - imageOrigin[j]);
        // Halves go up on both sides of zero: 1.5 becomes 2 and -1.5 becomes -1, whereas
        // std::round would give -2.
        const double index = std::floor(position + 0.5);
        // Converting a double outside the integer's range is undefined, so the range is tested
        // before the cast. The lower limit -2^63 is itself a valid index, the upper limit 2^63 is
        // not, and NaN fails the test too.
        if (!(index >= -detail::IndexLimit && index < detail::IndexLimit))
          orvExceptionInstanceMacro(ExceptionObject, "Cannot determin image region. Index of axis "
                                                       << i << " lies beyond the range of an image index: " << position);
        region.SetIndex(i, static_cast<itk::IndexValueType>(index));

        // A size of zero is accepted and yields an axis with no grid points; the reader of
        // structured data is stricter and asks for at least one.
        if (!(std::isfinite(m_Size[i]) && m_Size[i] >= 0.0))
          orvExceptionInstanceMacro(ExceptionObject, "Cannot determin image region. Size of axis "
                                                       << i << " is not a non-negative number: " << m_Size[i]);
        const double count = gridPointCount(m_Size[i], m_Spacing[i]);
        // Finite values can still give a count that is too large: a size of 1e10 at a spacing of
        // 1e-10 asks for 1e20 points, above the limit of about 9.2e18.
        if (!(count < detail::IndexLimit))
          orvExceptionInstanceMacro(ExceptionObject, "Cannot determin image region. Grid points of axis "
                                                       << i << " exceed the range of an image size: " << count);
        region.SetSize(i, static_cast<itk::SizeValueType>(count));
      }
      // The extent of the image is not known here, so the region is not cropped: it may start at a
      // negative index or reach past the end of the image.
      return region;
    }

    template <unsigned int VDimensions>
    structuredData::Element::Pointer FieldRepresentationDescriptor<VDimensions>::streamToSDInternal() const
    {
      auto element = structuredData::Element::New();
      element->setTag("FieldRepresentationDescriptor");
      element->setAttribute("Dimensions", convert::toStr(VDimensions));
      // Each part is built by its helper first and then tagged. streamFromSDInternal looks the
      // parts up by these four tags, so a tag changed here must change there as well.
      auto size = SizeType::streamToStructuredData(m_Size);
      size->setTag("Size");
      element->addSubElement(size);
      auto origin = structuredData::writeFixedArrayAsSD(m_Origin);
      origin->setTag("Origin");
      element->addSubElement(origin);
      auto spacing = structuredData::writeFixedArrayAsSD(m_Spacing);
      spacing->setTag("Spacing");
      element->addSubElement(spacing);
      auto direction = structuredData::writeMatrixAsSD(m_Direction);
      direction->setTag("Direction");
      element->addSubElement(direction);
      return element;
    }

    template <unsigned int VDimensions>
    void FieldRepresentationDescriptor<VDimensions>::streamFromSDInternal(const structuredData::Element *element)
    {
      // Turns the end iterator of a failed search into null, so that each caller can name the tag
      // it misses. The pointer is borrowed from the element and is used only during this read.
      auto find = [element](const char *tag) -> const structuredData::Element * {
        auto position = structuredData::findNextSubElement(element->getSubElementBegin(), element->getSubElementEnd(), tag, "", "");
        return position == element->getSubElementEnd() ? nullptr : position->GetPointer();
      };

      const structuredData::Element *sizeElement = find("Size");
      if (sizeElement == nullptr)
        orvExceptionInstanceMacro(ExceptionObject, "Error: cannot stream from structured data. Reason: sub element \"Size\" is missing.");
      const SizeType size = SizeType::streamFromStructuredData(sizeElement);

      const structuredData::Element *originElement = find("Origin");
      if (originElement == nullptr)
        orvExceptionInstanceMacro(ExceptionObject, "Error: cannot stream from structured data. Reason: sub element \"Origin\" is missing.");
      const auto origin = structuredData::streamSDToITKFixedArray<PointType>(originElement);

      const structuredData::Element *spacingElement = find("Spacing");
      if (spacingElement == nullptr)
        orvExceptionInstanceMacro(ExceptionObject, "Error: cannot stream from structured data. Reason: sub element \"Spacing\" is missing.");
      const auto spacing = structuredData::streamSDToITKFixedArray<SpacingType>(spacingElement);

      const structuredData::Element *directionElement = find("Direction");
      if (directionElement == nullptr)
        orvExceptionInstanceMacro(ExceptionObject, "Error: cannot stream from structured data. Reason: sub element \"Direction\" is missing.");
      const auto direction = structuredData::streamSDToITKMatrix<DirectionType>(directionElement);

      // The grid comes from outside: every later use (regions, field allocation) relies on it.
      for (unsigned int i = 0; i < VDimensions; ++i)
      {
        // Takes row i of the direction along with the values of axis i; over the whole loop each
        // matrix entry is tested once. Infinities and NaN are thus gone before the division and
        // the determinant below.
        bool finite = std::isfinite(size[i]) && std::isfinite(origin[i]) && std::isfinite(spacing[i]);
        for (unsigned int j = 0; j < VDimensions; ++j)
          finite = finite && std::isfinite(direction[i][j]);
        if (!finite)
          orvExceptionInstanceMacro(ExceptionObject, "Error: cannot stream from structured data. Reason: a value of axis "
                                                       << i << " is not a finite number.");
        // Must precede the grid point test, which divides by this spacing.
        if (!(spacing[i] > 0.0))
          orvExceptionInstanceMacro(ExceptionObject, "Error: cannot stream from structured data. Reason: spacing of axis "
                                                       << i << " is not positive: " << spacing[i]);
        // A size of 0.4 at spacing 1 gives 0 points and is refused, and so is a negative size,
        // whose count is below zero. A size of 1 at spacing 1 just passes.
        if (!(gridPointCount(size[i], spacing[i]) >= 1.0))
          orvExceptionInstanceMacro(ExceptionObject, "Error: cannot stream from structured data. Reason: axis "
                                                       << i << " holds no grid point (size " << size[i] << ", spacing "
                                                       << spacing[i] << ").");
      }
      // Only a determinant of exactly zero is refused, as for two equal columns such as (1, 0) and
      // (1, 0); getRepresentedLocalImageRegion applies the same test.
      if (vnl_det(direction.GetVnlMatrix()) == 0.0)
        orvExceptionInstanceMacro(ExceptionObject, "Error: cannot stream from structured data. Reason: the direction is singular: "
                                                     << direction);

      // Reached only after the last check: a missing part or a bad value has thrown by now and
      // left the previous grid untouched.
      m_Size = size;
      m_Origin = origin;
      m_Spacing = spacing;
      m_Direction = direction;
    }

    template <unsigned int VDimensions>
    void FieldRepresentationDescriptor<VDimensions>::PrintSelf(std::ostream &os, itk::Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      // Generic over the value type, because size, point and vector are different types that share
      // only the access by index.
      auto printValues = [&os, indent](const char *name, const auto &values) {
        os << indent << name << ": (";
        for (unsigned int i = 0; i < VDimensions; ++i)
          os << values[i] << " ";
        os << ")\n";
      };
      printValues("field size", m_Size);
      printValues("field origin", m_Origin);
      printValues("field spacing", m_Spacing);
      os << "\n";
      os << indent << "field direction: (" << m_Direction << ")\n\n";
    }

    template <unsigned int VDimensions>
    typename FieldRepresentationDescriptor<VDimensions>::Pointer
    createFieldRepresentation(const itk::Image<itk::Vector<double, VDimensions>, VDimensions> &image)
    {
      using DescriptorType = FieldRepresentationDescriptor<VDimensions>;
      auto descriptor = DescriptorType::New();
      typename DescriptorType::SizeType size;
      const auto pixels = image.GetLargestPossibleRegion().GetSize();
      // The extent counts a full spacing for each pixel: 43 pixels at 0.1 give about 4.3, not the
      // 4.2 between the first and the last pixel. gridPointCount relies on this to get back to 43.
      for (unsigned int i = 0; i < VDimensions; ++i)
        size[i] = static_cast<double>(pixels[i]) * image.GetSpacing()[i];
      descriptor->setSize(size);
      descriptor->setOrigin(image.GetOrigin());
      descriptor->setSpacing(image.GetSpacing());
      descriptor->setDirection(image.GetDirection());
      return descriptor;
    }
  } // namespace core
} // namespace orv

#endif
