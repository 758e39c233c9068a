#ifndef VEXOPIXELTYPE_H
#define VEXOPIXELTYPE_H

#include <itkImageIOBase.h>

#include <cstddef>
#include <string>

#include "VexoCoreExport.h"

namespace vexo
{
  /** Run-time description of a pixel: component type (ITK's component code), pixel kind
   *  (scalar, vector, ...), bytes per component and number of components. */
  class VEXOCORE_EXPORT PixelType
  {
  public:
    using ComponentCode = itk::IOComponentEnum;
    using PixelKind = itk::IOPixelEnum;

    PixelType(ComponentCode componentType,
              PixelKind pixelKind,
              std::size_t bytesPerComponent,
              std::size_t numberOfComponents,
              const std::string &componentTypeName,
              const std::string &pixelTypeName);
    /** The unknown pixel type of an image that has not been initialised. */
    PixelType();

    ComponentCode GetComponentType() const { return m_ComponentType; }
    PixelKind GetPixelType() const { return m_PixelKind; }
    std::size_t GetBpe() const { return m_BytesPerComponent * m_NumberOfComponents * 8; }
    std::size_t GetSize() const { return m_BytesPerComponent * m_NumberOfComponents; }
    std::size_t GetBytesPerComponent() const { return m_BytesPerComponent; }
    std::size_t GetNumberOfComponents() const { return m_NumberOfComponents; }
    std::string GetComponentTypeAsString() const { return m_ComponentTypeName; }
    /** The pixel-type name given at construction or, when that is empty, the pixel kind and the
     *  component type, e.g. "scalar (long)". */
    std::string GetPixelTypeAsString() const;

    bool operator==(const PixelType &other) const;
    bool operator!=(const PixelType &other) const { return !(*this == other); }

  private:
    ComponentCode m_ComponentType;
    PixelKind m_PixelKind;
    std::size_t m_BytesPerComponent;
    std::size_t m_NumberOfComponents;
    std::string m_ComponentTypeName;
    std::string m_PixelTypeName;
  };

  /** The descriptor of a file's or an ITK image I/O object's pixels. */
  VEXOCORE_EXPORT PixelType MakePixelType(itk::IOComponentEnum componentType,
                                           itk::IOPixelEnum pixelKind,
                                           std::size_t numberOfComponents);
} // namespace vexo

#endif
