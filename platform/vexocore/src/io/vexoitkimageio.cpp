/*
 * Loads and saves images through ITK's image I/O objects, with one service class for several file
 * formats whose differences sit in a table of names, functions and flags. Reading goes from cheap
 * to costly: the path must be a regular file, the format's own check runs, ITK parses the header,
 * the declared sizes are checked, and only then is memory allocated and filled. Writing carries
 * the image's sizes, geometry and pixel type into a fresh I/O object and, where the format asks
 * for it, puts the finished file through the same header checks. Failures leave as exceptions.
 */
#include "vexoitkimageio.h"

#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexoiomimetypes.h"

#include <itkBMPImageIO.h>
#include <itkJPEGImageIO.h>
#include <itkMetaImageIO.h>
#include <itkNiftiImageIO.h>
#include <itkNrrdImageIO.h>
#include <itkPNGImageIO.h>
#include <itkTIFFImageIO.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace vexo
{
  namespace
  {
    /** A new I/O object of the format. Some constructors set process-wide state of their libraries
     *  (the NIfTI library's message level, libtiff's handlers), so objects are made one at a time;
     *  reading and writing through them may run on several threads at once. */
    itk::ImageIOBase::Pointer NewImageIO(itk::ImageIOBase::Pointer (*create)())
    {
      // One mutex serves all formats, because this is a plain function that takes the constructor
      // as an argument. The lock is released once the object exists, so it does not cover reading
      // or writing.
      static std::mutex creation;
      std::lock_guard<std::mutex> lock(creation);
      return create();
    }

    /** A file descriptor closed with the object. */
    struct Descriptor
    {
      // -1 stands for "nothing to close": a failed open leaves it, and CopyIntoFile puts it back
      // before closing by hand.
      int fd = -1;
      ~Descriptor()
      {
        if (fd >= 0)
          ::close(fd);
      }
    };

    /** Copies the whole content of `from` into a new file at `path`; throws with the reason when
     *  a byte cannot be written or the file cannot be closed. */
    void CopyIntoFile(int from, const std::string &path)
    {
      // Closes the new file on each throw below.
      Descriptor to;
      to.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      // When the open fails, the seek is not tried, so errno still belongs to the call that
      // failed. The seek makes the copy start at byte 0 whatever the offset of `from` is.
      if (to.fd < 0 || ::lseek(from, 0, SEEK_SET) != 0)
        vexoThrow() << "the file cannot be created: " << std::strerror(errno);
      std::vector<char> buffer(1 << 16);
      for (;;)
      {
        const ssize_t read = ::read(from, buffer.data(), buffer.size());
        if (read == 0)
          break;
        // A signal can interrupt the call before any byte is transferred; that is no error, so the
        // same read is tried again.
        if (read < 0 && errno == EINTR)
          continue;
        if (read < 0)
          vexoThrow() << "the written image cannot be read back from memory: " << std::strerror(errno);
        // write() may take fewer bytes than offered. With 65536 bytes read and 40000 taken, the
        // next turn offers the remaining 25536, starting at offset 40000.
        for (ssize_t done = 0; done < read;)
        {
          const ssize_t written = ::write(to.fd, buffer.data() + done, static_cast<std::size_t>(read - done));
          if (written < 0 && errno == EINTR)
            continue;
          if (written < 0)
            vexoThrow() << "the file cannot be written: " << std::strerror(errno);
          done += written;
        }
      }
      // The descriptor is taken out of `to` first, so that the destructor cannot close the same
      // number again when the throw below unwinds. The result of close() matters because some file
      // systems report a failed write only there.
      const int fd = to.fd;
      to.fd = -1;
      if (::close(fd) != 0)
        vexoThrow() << "the file cannot be closed: " << std::strerror(errno);
    }
  } // namespace

  // Builds the geometry from the inside out: one slice, a stack of such slices, then the stack
  // repeated over the time steps. The sizes come from the image, so its layout must be set before
  // this is called. An image of 256 x 256 x 40 x 5 gets a slice of 256 x 256 x 1, 40 slices and 5
  // time steps.
  void SetImageGeometry(Image &image, const BaseGeometry::MatrixType &indexToWorld, const Point3D &origin, double firstTimePoint, double stepDuration)
  {
    auto transform = BaseGeometry::TransformType::New();
    transform->SetMatrix(indexToWorld);
    BaseGeometry::TransformType::OutputVectorType offset;
    for (unsigned int i = 0; i < 3; ++i)
      offset[i] = origin[i];
    transform->SetOffset(offset);

    auto sliceGeometry = BaseGeometry::New();
    sliceGeometry->SetIndexToWorldTransform(transform);
    sliceGeometry->SetExtentInIndexUnits({image.GetDimension(0), image.GetDimension(1), 1});
    auto sliced = SlicedGeometry3D::New();
    sliced->InitializeUniformSlices(sliceGeometry, image.GetDimension(2));
    auto timeGeometry = ProportionalTimeGeometry::New();
    timeGeometry->SetFirstTimePoint(firstTimePoint);
    timeGeometry->SetStepDuration(stepDuration);
    timeGeometry->Initialize(sliced, image.GetDimension(3));
    image.SetTimeGeometry(timeGeometry);
  }

  // Column c is the direction of axis c times its spacing: direction (0, 1, 0) with spacing 0.5
  // gives the column (0, 0.5, 0). `axes` must not exceed 3 or the file's dimension. Axes that a
  // 2-D file lacks keep their identity column, so its slice axis is (0, 0, 1).
  BaseGeometry::MatrixType IndexToWorldOf(const itk::ImageIOBase &io, unsigned int axes)
  {
    BaseGeometry::MatrixType indexToWorld;
    indexToWorld.SetIdentity();
    for (unsigned int c = 0; c < axes; ++c)
    {
      const std::vector<double> axis = io.GetDirection(c);
      for (unsigned int r = 0; r < axes; ++r)
        indexToWorld[r][c] = axis[r] * io.GetSpacing(c);
    }
    return indexToWorld;
  }

  // Coordinates from `axes` on stay 0, so a 2-D image lies in the plane z = 0.
  Point3D OriginOf(const itk::ImageIOBase &io, unsigned int axes)
  {
    Point3D origin;
    origin.Fill(0.0);
    for (unsigned int i = 0; i < axes; ++i)
      origin[i] = io.GetOrigin(i);
    return origin;
  }

  PixelType LoadablePixelType(const itk::ImageIOBase &io)
  {
    const PixelType pixelType = MakePixelType(io.GetComponentType(), io.GetPixelType(), io.GetNumberOfComponents());
    // A size of 0 marks a component type without a counterpart here; it must stop before a layout
    // is computed from it.
    if (pixelType.GetSize() == 0)
      vexoThrow() << "the component type " << itk::ImageIOBase::GetComponentTypeAsString(io.GetComponentType()) << " cannot be loaded";
    return pixelType;
  }

  Image::Pointer ReadImageThroughIO(itk::ImageIOBase &io, const DataCheck &checkData)
  {
    // Comes before any allocation, so a header refused here costs no voxel memory.
    const std::uint64_t fileBytes = imagefilechecks::CheckImageHeader(io, checkData);
    const unsigned int dimension = io.GetNumberOfDimensions();
    const PixelType pixelType = LoadablePixelType(io);

    std::vector<unsigned int> sizes(dimension);
    // The region spans the whole file from index 0, so a single Read call delivers all voxels.
    itk::ImageIORegion region(dimension);
    for (unsigned int i = 0; i < dimension; ++i)
    {
      sizes[i] = static_cast<unsigned int>(io.GetDimensions(i));
      region.SetIndex(i, 0);
      region.SetSize(i, io.GetDimensions(i));
    }
    auto image = Image::New();
    image->InitializeLayout(pixelType, dimension, sizes.data());

    // At most three axes are spatial; a fourth is time. Its origin becomes the first time point
    // and its spacing the step: origin 10 and spacing 2 put the steps at 10, 12, 14 and so on.
    // Files without it start at 0 with a step of 1.
    const unsigned int spatial = std::min(dimension, 3u);
    SetImageGeometry(*image,
                     IndexToWorldOf(io, spatial),
                     OriginOf(io, spatial),
                     dimension > 3 ? io.GetOrigin(3) : 0.0,
                     dimension > 3 ? io.GetSpacing(3) : 1.0);

    const std::uint64_t bytes = image->GetByteSize();
    // ITK fills the buffer by the file's sizes, while the buffer is allocated by the image's. If
    // the two differed, the read would run past the end or leave bytes uninitialised.
    if (fileBytes != bytes)
      vexoThrow() << "the file's voxels take " << fileBytes << " bytes, the image " << bytes;
    // Read straight into the image's memory; it needs no zero fill since every byte is read.
    std::shared_ptr<ImageBuffer> buffer = ImageBuffer::Allocate(bytes, false);
    io.SetIORegion(region);
    io.Read(buffer->GetData());
    image->SetBuffer(buffer);
    return image;
  }

  // Reader and writer get the same MIME type, so the same extensions select the format for loading
  // and saving.
  ItkImageIO::ItkImageIO(const Format &format) : AbstractFileIO("Image"), m_Format(format)
  {
    CustomMimeType mimeType(IOMimeTypes::DEFAULT_BASE_NAME() + "." + format.mimeTypeName);
    mimeType.SetCategory("Images");
    mimeType.SetComment(format.description);
    for (const std::string &extension : format.extensions)
      mimeType.AddExtension(extension);
    AbstractFileReader::SetMimeType(mimeType);
    AbstractFileWriter::SetMimeType(mimeType);
    this->SetReaderDescription(format.description);
    this->SetWriterDescription(format.description);
  }

  ItkImageIO::~ItkImageIO() = default;

  ItkImageIO *ItkImageIO::IOClone() const { return new ItkImageIO(*this); }

  // Returns an I/O object that knows the header but has read no voxels into an image. The order
  // matters: the format's check must see the file before ITK's library parses it, because that
  // library trusts the header.
  itk::ImageIOBase::Pointer ItkImageIO::ReadCheckedHeader(const std::string &location) const
  {
    // The format's check and ITK's reader open the file by name; a pipe would block them.
    imagefilechecks::RegularFileSize(location, "the file");
    if (m_Format.checkFile != nullptr)
      m_Format.checkFile(location);
    itk::ImageIOBase::Pointer io = NewImageIO(m_Format.createIO);
    if (!io->CanReadFile(location.c_str()))
      vexoThrow() << "the file is not a readable " << m_Format.description << " file";
    io->SetFileName(location);
    io->ReadImageInformation();
    return io;
  }

  // An empty function means that the format has no separate data check, as with PNG and JPEG,
  // whose file check already decodes everything. The returned function keeps `this`, so it must
  // not outlive this object; the location is copied into it.
  DataCheck ItkImageIO::DataCheckOf(const std::string &location) const
  {
    if (m_Format.checkData == nullptr)
      return {};
    return [this, location](itk::ImageIOBase &io, std::uint64_t bytes) { m_Format.checkData(io, location, bytes); };
  }

  std::vector<BaseData::Pointer> ItkImageIO::Read()
  {
    const std::string location = this->GetInputLocation();
    return WithCheckReasons([&]() -> std::vector<BaseData::Pointer> {
      itk::ImageIOBase::Pointer io = this->ReadCheckedHeader(location);
      return {ReadImageThroughIO(*io, this->DataCheckOf(location)).GetPointer()};
    });
  }

  // Looks only at the kind of data and the extension. A volume of 40 slices is Supported for
  // "a.png" here, and Write refuses it with its sizes.
  IFileIO::ConfidenceLevel ItkImageIO::GetWriterConfidenceLevel() const
  {
    const bool image = dynamic_cast<const Image *>(this->GetInput()) != nullptr;
    return (image && !AbstractFileWriter::GetMimeType().GetMatchingExtension(this->GetOutputLocation()).empty()) ? Supported
                                                                                                                   : Unsupported;
  }

  void ItkImageIO::Write()
  {
    // Shared by all objects of this class, so formats without concurrent writes wait for each
    // other as well as for themselves. The lock is held until Write returns or throws, which
    // includes the check of the written file.
    static std::mutex serialWrites;
    std::unique_lock<std::mutex> turn(serialWrites, std::defer_lock);
    if (!m_Format.concurrentWrites)
      turn.lock();

    const auto *image = dynamic_cast<const Image *>(this->GetInput());
    if (image == nullptr)
      vexoThrow() << "the data is not an image";
    if (!image->IsInitialized())
      vexoThrow() << "the image is not initialised";
    if (image->GetNumberOfChannels() != 1)
      vexoThrow() << "images of " << image->GetNumberOfChannels() << " channels cannot be written";

    unsigned int dimension = image->GetDimension();
    // Only trailing axes of size 1 are dropped: 512 x 512 x 1 x 1 becomes 2-D, whereas 512 x 1 x
    // 512 stays 3-D and is refused. The loop stops at two axes, so a 512 x 1 image keeps both.
    if (m_Format.planar)
    {
      // A volume of one slice is a 2-D image.
      while (dimension > 2 && image->GetDimension(dimension - 1) == 1)
        --dimension;
      if (dimension > 2)
      {
        std::string sizes;
        for (unsigned int i = 0; i < dimension; ++i)
          sizes += (i ? " x " : "") + std::to_string(image->GetDimension(i));
        vexoThrow() << m_Format.description << " files hold 2-D images only; this image is " << dimension << "-D (" << sizes << " voxels)";
      }
    }

    // The file has room for one spatial geometry, so that of time step 0 stands for all steps.
    const BaseGeometry *geometry = image->GetGeometry(0);
    const Vector3D spacing = geometry->GetSpacing();
    const BaseGeometry::MatrixType direction = geometry->GetDirection();
    const Point3D origin = geometry->GetOrigin();
    // Null for any other kind of time geometry; the time axis is then written with first time
    // point 0 and step 1.
    const auto *timeGeometry = dynamic_cast<const ProportionalTimeGeometry *>(image->GetTimeGeometry());

    itk::ImageIOBase::Pointer io = NewImageIO(m_Format.createIO);
    io->SetNumberOfDimensions(dimension);
    itk::ImageIORegion region(dimension);
    for (unsigned int i = 0; i < dimension; ++i)
    {
      io->SetDimensions(i, image->GetDimension(i));
      region.SetIndex(i, 0);
      region.SetSize(i, image->GetDimension(i));
      // ITK expects a direction vector as long as the image has axes. Spatial axes take a column
      // of the direction matrix, the reverse of IndexToWorldOf, with spacing passed separately.
      // The time axis gets a unit vector, so it never mixes with space.
      std::vector<double> axis(dimension, 0.0);
      if (i < 3)
      {
        io->SetSpacing(i, spacing[i]);
        io->SetOrigin(i, origin[i]);
        for (unsigned int r = 0; r < std::min(dimension, 3u); ++r)
          axis[r] = direction[r][i];
      }
      else
      {
        io->SetSpacing(i, timeGeometry ? timeGeometry->GetStepDuration() : 1.0);
        io->SetOrigin(i, timeGeometry ? timeGeometry->GetFirstTimePoint() : 0.0);
        axis[i] = 1.0;
      }
      io->SetDirection(i, axis);
    }
    const PixelType pixelType = image->GetPixelType(0);
    io->SetPixelType(pixelType.GetPixelType());
    io->SetComponentType(pixelType.GetComponentType());
    io->SetNumberOfComponents(static_cast<unsigned int>(pixelType.GetNumberOfComponents()));

    const std::string location = this->GetOutputLocation();
    const std::string extension = AbstractFileWriter::GetMimeType().GetMatchingExtension(location);
    const auto &compressed = m_Format.compressedExtensions;
    // The extension decides: ".nrrd" and ".mha" ask for compression, while ".nhdr" and ".mhd" do
    // not.
    io->SetUseCompression(std::find(compressed.begin(), compressed.end(), extension) != compressed.end());
    Descriptor memory;
    // The I/O object opens its output by name, and the /proc path names this memory file. If it
    // cannot be created, the descriptor stays -1, the image is written straight to `location`, and
    // the copy below is skipped.
    if (m_Format.writeThroughMemory)
      memory.fd = ::memfd_create("vexo-image", MFD_CLOEXEC);
    io->SetFileName(memory.fd >= 0 ? "/proc/self/fd/" + std::to_string(memory.fd) : location);
    io->SetIORegion(region);
    {
      ImageReadAccessor accessor{Image::ConstPointer(image)};
      io->Write(accessor.GetData());
      // Some I/O objects (BMP) close their file only when they are destroyed.
      io = nullptr;
    }
    // Must follow the release of the I/O object, since a file it still held open might not be
    // complete.
    if (memory.fd >= 0)
      CopyIntoFile(memory.fd, location);

    if (m_Format.checkWritten)
    {
      try
      {
        // Takes the path of loading up to the voxels, without comparing these with the image. The
        // temporary pointer keeps the I/O object alive until the check returns. When IOUtil::Save
        // is the caller, `location` lies in its temporary folder, so a failure here leaves an
        // existing target file untouched.
        imagefilechecks::CheckImageHeader(*this->ReadCheckedHeader(location), this->DataCheckOf(location));
      }
      catch (const std::exception &error)
      {
        // ITK's what() puts the source location before the reason; GetDescription() gives the
        // reason alone.
        const auto *itkError = dynamic_cast<const itk::ExceptionObject *>(&error);
        vexoThrow() << "the written file is incomplete or damaged (is the disk full?): " << (itkError ? itkError->GetDescription() : error.what());
      }
    }
  }

  // The entries are filled by position, so a new field or a swapped flag affects each row. The
  // lambdas capture nothing, which lets them convert to the plain function pointer that NewImageIO
  // takes. A null check is skipped: BMP has no check before ITK's header pass, PNG and JPEG none
  // after it.
  std::vector<ItkImageIO::Format> ItkImageIO::BuiltInFormats()
  {
    // The services make their I/O objects themselves, so they need no ITK factory registration.
    namespace checks = imagefilechecks;
    return {
      {"image.nrrd", "NRRD image", {"nrrd", "nhdr"}, {"nrrd"}, []() -> itk::ImageIOBase::Pointer { return itk::NrrdImageIO::New(); }, false,
       checks::CheckNrrdHeaderText, checks::CheckNrrdData, true, false, false},
      {"image.nifti", "NIfTI image", {"nii", "nii.gz"}, {}, []() -> itk::ImageIOBase::Pointer { return itk::NiftiImageIO::New(); }, false,
       checks::CheckNiftiHeader, checks::CheckNiftiData, true, false, true},
      {"image.metaimage", "MetaImage", {"mha", "mhd"}, {"mha"}, []() -> itk::ImageIOBase::Pointer { return itk::MetaImageIO::New(); }, false,
       checks::CheckMetaImageHeaderText, checks::CheckMetaImageData, true, false, false},
      {"image.png", "PNG image", {"png"}, {}, []() -> itk::ImageIOBase::Pointer { return itk::PNGImageIO::New(); }, true,
       checks::CheckPngFile, nullptr, true, true, false},
      {"image.jpeg", "JPEG image", {"jpg", "jpeg"}, {}, []() -> itk::ImageIOBase::Pointer { return itk::JPEGImageIO::New(); }, true,
       checks::CheckJpegFile, nullptr, true, true, false},
      {"image.tiff", "TIFF image", {"tif", "tiff"}, {}, []() -> itk::ImageIOBase::Pointer { return itk::TIFFImageIO::New(); }, false,
       checks::CheckTiffFile, checks::CheckTiffData, true, false, false},
      {"image.bmp", "BMP image", {"bmp"}, {}, []() -> itk::ImageIOBase::Pointer { return itk::BMPImageIO::New(); }, true,
       nullptr, checks::CheckBmpData, true, false, false},
    };
  }
} // namespace vexo
