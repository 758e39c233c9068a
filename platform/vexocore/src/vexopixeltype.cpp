/*
 * Describes a pixel by its component type, kind, component size and number of components, with
 * names for display. MakePixelType() derives size and component name from the ITK enums and leaves
 * the pixel type name empty, so that GetPixelTypeAsString() composes the text when asked.
 */
#include "vexopixeltype.h"

namespace vexo
{
  PixelType::PixelType(ComponentCode componentType,
                       PixelKind pixelKind,
                       std::size_t bytesPerComponent,
                       std::size_t numberOfComponents,
                       const std::string &componentTypeName,
                       const std::string &pixelTypeName)
    : m_ComponentType(componentType),
      m_PixelKind(pixelKind),
      m_BytesPerComponent(bytesPerComponent),
      m_NumberOfComponents(numberOfComponents),
      m_ComponentTypeName(componentTypeName),
      m_PixelTypeName(pixelTypeName)
  {
  }

  PixelType::PixelType()
    : PixelType(itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE, itk::IOPixelEnum::UNKNOWNPIXELTYPE, 0, 0, "unknown", "")
  {
  }

  // A name given at construction wins. Otherwise the text is built from the parts, such as "scalar
  // (short)" or "vector (float) x3"; the count is left out for a single component.
  std::string PixelType::GetPixelTypeAsString() const
  {
    if (!m_PixelTypeName.empty())
      return m_PixelTypeName;
    std::string text = itk::ImageIOBase::GetPixelTypeAsString(m_PixelKind);
    text += " (" + m_ComponentTypeName + ")";
    if (m_NumberOfComponents != 1)
      text += " x" + std::to_string(m_NumberOfComponents);
    return text;
  }

  // The names take no part, so two types of equal layout are equal even if only one has a display
  // name.
  bool PixelType::operator==(const PixelType &other) const
  {
    return m_ComponentType == other.m_ComponentType && m_PixelKind == other.m_PixelKind &&
           m_BytesPerComponent == other.m_BytesPerComponent && m_NumberOfComponents == other.m_NumberOfComponents;
  }

  namespace
  {
    // long differs between platforms, so its size comes from sizeof, while the other types have
    // fixed sizes here. An unlisted type gives 0, which marks a pixel without a known size.
    std::size_t ComponentSize(itk::IOComponentEnum componentType)
    {
      switch (componentType)
      {
        case itk::IOComponentEnum::UCHAR:
        case itk::IOComponentEnum::CHAR:
          return 1;
        case itk::IOComponentEnum::USHORT:
        case itk::IOComponentEnum::SHORT:
          return 2;
        case itk::IOComponentEnum::UINT:
        case itk::IOComponentEnum::INT:
        case itk::IOComponentEnum::FLOAT:
          return 4;
        case itk::IOComponentEnum::ULONG:
          return sizeof(unsigned long);
        case itk::IOComponentEnum::LONG:
          return sizeof(long);
        case itk::IOComponentEnum::ULONGLONG:
        case itk::IOComponentEnum::LONGLONG:
        case itk::IOComponentEnum::DOUBLE:
          return 8;
        default:
          return 0;
      }
    }
  } // namespace

  PixelType MakePixelType(itk::IOComponentEnum componentType, itk::IOPixelEnum pixelKind, std::size_t numberOfComponents)
  {
    return PixelType(componentType,
                     pixelKind,
                     ComponentSize(componentType),
                     numberOfComponents,
                     itk::ImageIOBase::GetComponentTypeAsString(componentType),
                     "");
  }
} // namespace vexo
