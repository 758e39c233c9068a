#ifndef VEXOIMAGEFILECHECKS_H
#define VEXOIMAGEFILECHECKS_H

// Checks that an image file holds what its header declares, made before the file reaches the
// library that decodes it. Image libraries trust their headers: they allocate what a header
// declares, read past short data without a word (or fill it with zeros), pass data-file patterns
// to printf, or abort the process on damaged data. Every check throws CheckFailure with the reason
// alone; the reader that called it adds the file's name.
//
// A static library (VexoImageFileChecks) with hidden symbols: each library that links it keeps its
// own copy, and nothing of it is seen from outside that library.

#include <itkImageIOBase.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vexo
{
  namespace imagefilechecks
  {
    /** A file refused by a check. what() is the reason, without the file's name. */
    class CheckFailure : public std::runtime_error
    {
    public:
      CheckFailure() : std::runtime_error(""), m_Reason(std::make_shared<std::string>()) {}

      const char *what() const noexcept override { return m_Reason->c_str(); }

      /** Appends a value to the reason, as a fresh text stream writes it:
       *  throw CheckFailure() << "axis " << i << " has 0 voxels"; */
      template <class T>
      CheckFailure &operator<<(const T &value)
      {
        std::ostringstream stream;
        stream << value;
        *m_Reason += stream.str();
        return *this;
      }

    private:
      // Shared, so that copying the exception while it is thrown cannot fail.
      std::shared_ptr<std::string> m_Reason;
    };

    /** Most bytes that one stored byte of deflate data (zlib, gzip) decodes to. */
    constexpr std::uint64_t DeflateRatio = 1032;

    /** The bytes of physical memory of the machine; UINT64_MAX when the system does not tell. Work
     *  whose buffers would not fit is refused against this figure before anything is allocated. */
    std::uint64_t PhysicalMemory();

    /** The size of a regular file; throws naming `role` and the file when it is missing, a folder
     *  or something else. */
    std::uint64_t RegularFileSize(const std::string &path, const std::string &role);

    /** Voxel bytes of the image the header pass of `io` found: components x component size x every
     *  axis' size, without overflow. Throws for sizes of 0 voxels or too many bytes. */
    std::uint64_t ImageBytes(const itk::ImageIOBase &io);

    /** Finite positive spacing, finite origin, finite and non-singular direction. */
    void CheckGeometry(const itk::ImageIOBase &io);

    /** Throws unless the file behind the header pass of an I/O object holds the given bytes of voxels. */
    using DataCheck = std::function<void(itk::ImageIOBase &io, std::uint64_t bytes)>;

    /** What must hold before the voxels of the header pass of `io` are allocated: 1 to 4 dimensions,
     *  a known component type, sizes that can be counted, sound geometry and `checkData` (when set).
     *  Returns the bytes of voxels. */
    std::uint64_t CheckImageHeader(itk::ImageIOBase &io, const DataCheck &checkData);

    /** A file-name pattern of numbered data files holds exactly one integer conversion (%d or %i
     *  with flags and width) and no other conversion but "%%"; throws otherwise. */
    void CheckNumberPattern(const std::string &pattern);

    /** Before any library parses the header. */
    void CheckNrrdHeaderText(const std::string &path);
    void CheckMetaImageHeaderText(const std::string &path);
    void CheckNiftiHeader(const std::string &path);
    /** Decodes the whole PNG or JPEG file with its own library, so that any damage is found here and
     *  not by ITK's reader, which aborts or crashes on it. */
    void CheckPngFile(const std::string &path);
    void CheckJpegFile(const std::string &path);
    /** What ITK's TIFF reader would read past (a date shorter than its format). */
    void CheckTiffFile(const std::string &path);
    /** A Stimulate header (".spr") of 1 to 4 dimensions: ITK's reader sizes its tables by the square
     *  of the count it finds. */
    void CheckStimulateHeaderText(const std::string &path);
    /** A BioRad header (".pic") of positive sizes whose chain of notes ends within the file: ITK's
     *  reader follows the chain past the end of the file without end. */
    void CheckBioRadHeader(const std::string &path);
    /** An MRC header whose extended header lies within the file: ITK's reader allocates the size
     *  the header gives, also a negative one. */
    void CheckMrcHeader(const std::string &path);
    /** A VTK image header (structured points) whose attribute line names a data type of at most
     *  255 characters: ITK's reader scans the type into a buffer of 256 and writes past it. */
    void CheckVtkImageHeaderText(const std::string &path);
    /** The folder of a GE Signa (or Siemens Vision) file holds only regular files and folders (links
     *  followed): ITK's readers of these formats read every entry of the folder in their header
     *  pass to gather the series, and a named pipe there would block them. */
    void CheckSliceFolder(const std::string &path);

    /** After the header pass: throws unless the file's data holds `bytes` bytes of voxels. */
    void CheckNrrdData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    void CheckMetaImageData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    void CheckNiftiData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    void CheckBmpData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    /** CheckCompressedBound, then every strip or tile of every page of the TIFF file decoded with
     *  libtiff, each of a size the file's bytes can hold at deflate's ratio: ITK's reader decodes
     *  with its own older copy of libtiff, whose decoders write past their buffers on data that
     *  today's libtiff refuses, and allocates a strip or tile as the page's layout gives it. */
    void CheckTiffData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    /** The data file of a Stimulate header (the one it names, or the header's name with ".sdt"): a
     *  regular file other than the header that holds the voxels. */
    void CheckStimulateData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    /** The file holds `bytes` bytes of voxels from byte `offset` on. For formats whose reader reads
     *  raw voxels without telling that the file ended first (ITK's readers of GIPL, MRC and binary
     *  VTK images leave what the file lacks as their memory held it). */
    void CheckVoxelsAfter(const std::string &path, std::uint64_t offset, std::uint64_t bytes);
    /** The voxels of an MRC file after its header and extended header. */
    void CheckMrcData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    /** The voxels of a GIPL file after its header of 256 bytes, decoded when its name ends in ".gz". */
    void CheckGiplData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    /** For formats whose reader reports short data itself: the stored bytes, at deflate's ratio,
     *  must be able to hold the voxels, so that no absurd header leads to an allocation. */
    void CheckCompressedBound(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
  } // namespace imagefilechecks
} // namespace vexo

#endif
