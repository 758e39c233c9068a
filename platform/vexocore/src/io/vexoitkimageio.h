#ifndef VEXOITKIMAGEIO_H
#define VEXOITKIMAGEIO_H

#include <itkImageIOBase.h>

#include <string>
#include <vector>

#include "vexoabstractfileio.h"
#include "vexocoreimage.h"

namespace vexo
{
  /** Reads an image through an ITK image I/O object whose file name is set and whose
   *  ReadImageInformation has run: pixel type, 1 to 4 dimensions (the fourth is time), sizes and
   *  geometry as the file has them; the voxels are read straight into the image's memory. */
  Image::Pointer ReadImageThroughIO(itk::ImageIOBase &io);

  /** The pixel type of the voxels `io` reads; throws for a component type images cannot hold. */
  PixelType LoadablePixelType(const itk::ImageIOBase &io);

  /** Index-to-world matrix of the first `axes` (at most 3) axes of the image `io` reads: column c
   *  is axis c's direction scaled by its spacing; the other entries are those of the identity. */
  BaseGeometry::MatrixType IndexToWorldOf(const itk::ImageIOBase &io, unsigned int axes);
  /** Origin of the first `axes` (at most 3) axes of the image `io` reads; 0 on the others. */
  Point3D OriginOf(const itk::ImageIOBase &io, unsigned int axes);

  /** Index-to-world matrix and origin of a new image of the given layout, as a fresh sliced
   *  geometry per time step. */
  void SetImageGeometry(Image &image,
                        const BaseGeometry::MatrixType &indexToWorld,
                        const Point3D &origin,
                        double firstTimePoint = 0.0,
                        double stepDuration = 1.0);

  /** One file format of ITK's image I/O as a reader and writer service of images. */
  class ItkImageIO : public AbstractFileIO
  {
  public:
    struct Format
    {
      std::string mimeTypeName;
      std::string description;
      std::vector<std::string> extensions;
      /** Extensions written compressed (where the format has no compression of its own in the name). */
      std::vector<std::string> compressedExtensions;
      itk::ImageIOBase::Pointer (*createIO)();
      /** The format holds 2-D images only. */
      bool planar;
    };

    explicit ItkImageIO(const Format &format);
    ~ItkImageIO() override;

    std::vector<BaseData::Pointer> Read() override;
    void Write() override;
    /** Supported for an image (or subclass) and a location with one of the format's extensions. */
    ConfidenceLevel GetWriterConfidenceLevel() const override;

    /** The services of all image formats that the toolkit reads and writes through ITK. */
    static std::vector<Format> BuiltInFormats();

  protected:
    ItkImageIO(const ItkImageIO &other) = default;
    ItkImageIO *IOClone() const override;

  private:
    Format m_Format;
  };
} // namespace vexo

#endif
