#ifndef VEXOIMAGEFILECHECKS_H
#define VEXOIMAGEFILECHECKS_H

// Checks that an image file holds what its header declares, made before the file reaches the
// library that decodes it. Image libraries trust their headers: they allocate what a header
// declares, read past short data without a word (or fill it with zeros), pass data-file patterns
// to printf, or abort the process on damaged data. Every check throws vexo::Exception with the
// reason alone; the facade adds the file's name.

#include <itkImageIOBase.h>

#include <cstdint>
#include <string>

namespace vexo
{
  namespace imagefilechecks
  {
    /** Most bytes that one stored byte of deflate data (zlib, gzip) decodes to. */
    constexpr std::uint64_t DeflateRatio = 1032;

    /** The size of a regular file; throws naming `role` and the file when it is missing, a folder
     *  or something else. */
    std::uint64_t RegularFileSize(const std::string &path, const std::string &role);

    /** Voxel bytes of the image the header pass of `io` found: components x component size x every
     *  axis' size, without overflow. Throws for sizes of 0 voxels or too many bytes. */
    std::uint64_t ImageBytes(const itk::ImageIOBase &io);

    /** Finite positive spacing, finite origin, finite and non-singular direction. */
    void CheckGeometry(const itk::ImageIOBase &io);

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

    /** After the header pass: throws unless the file's data holds `bytes` bytes of voxels. */
    void CheckNrrdData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    void CheckMetaImageData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    void CheckNiftiData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    void CheckBmpData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
    /** For formats whose reader reports short data itself: the stored bytes, at deflate's ratio,
     *  must be able to hold the voxels, so that no absurd header leads to an allocation. */
    void CheckCompressedBound(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes);
  } // namespace imagefilechecks
} // namespace vexo

#endif
