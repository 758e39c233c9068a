#ifndef VEXOITKIMAGEIO_H
#define VEXOITKIMAGEIO_H

#include <itkImageIOBase.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vexoabstractfileio.h"
#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexoimagefilechecks.h"

namespace vexo
{
  using DataCheck = imagefilechecks::DataCheck;

  /** Runs `work`, turning a refusal of the file checks into vexo::Exception with the same reason. */
  template <class Work>
  auto WithCheckReasons(Work &&work) -> decltype(work())
  {
    try
    {
      return work();
    }
    catch (const imagefilechecks::CheckFailure &refusal)
    {
      vexoThrow() << refusal.what();
    }
  }

  /** Reads an image through an ITK image I/O object whose file name is set and whose
   *  ReadImageInformation has run: pixel type, 1 to 4 dimensions (the fourth is time), sizes and
   *  geometry as the file has them; the voxels are read straight into the image's memory. Before
   *  anything is allocated, sizes and geometry are checked and `checkData` must confirm that the
   *  file holds the voxels its header declares (imagefilechecks::CheckImageHeader). */
  Image::Pointer ReadImageThroughIO(itk::ImageIOBase &io, const DataCheck &checkData);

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
      /** Checks of a file that must pass before ITK reads its header; null for none. */
      void (*checkFile)(const std::string &path);
      /** Throws unless the file holds the bytes of voxels its header declares; null for none. */
      void (*checkData)(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
      /** ITK's writer of the format prints its failures instead of reporting them, or closes its
       *  file unchecked (NRRD: a small file that fills the disk is lost at the close), so each
       *  written file is read back with the checks above. */
      bool checkWritten;
      /** ITK's writer of the format ends the process when a write fails (PNG, JPEG), so it writes
       *  into memory and the bytes go to the file from there, each write checked. */
      bool writeThroughMemory;
      /** Files of the format may be written on several threads at once. Where the format's library
       *  keeps process-wide state while it writes (NRRD's error messages, for one), writes of all
       *  such formats take turns. */
      bool concurrentWrites;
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
    /** The header pass over `location`, with the format's checks before and after it. */
    itk::ImageIOBase::Pointer ReadCheckedHeader(const std::string &location) const;
    /** The format's data check for the file at `location`. */
    DataCheck DataCheckOf(const std::string &location) const;

    Format m_Format;
  };
} // namespace vexo

#endif
