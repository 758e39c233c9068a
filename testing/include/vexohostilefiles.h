#ifndef VEXOHOSTILEFILES_H
#define VEXOHOSTILEFILES_H

// Damaged and malicious image files, each a few bytes to a few kB, built in code. Every one of them
// must be refused by the loader with a message that names the file; none may crash, hang or
// allocate what the file cannot hold.

#include <itkBMPImageIO.h>
#include <itkGDCMImageIO.h>
#include <itkImage.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkJPEGImageIO.h>
#include <itkPNGImageIO.h>
#include <itkTIFFImageIO.h>
#include <nifti1.h>

#include <tiffio.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vexo_hostile
{
  namespace fs = std::filesystem;
  using Bytes = std::string;

  struct HostileFile
  {
    /** A short name of the case, for test names. */
    std::string label;
    /** The file (or folder) to load. */
    fs::path path;
    /** Part of the reason the loader must give. */
    std::string reason;
  };

  inline Bytes ReadBytes(const fs::path &path)
  {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  inline void WriteBytes(const fs::path &path, const Bytes &bytes)
  {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  /** Bytes that follow no format: a fixed pseudo-random sequence. */
  inline Bytes Garbage(std::size_t count)
  {
    Bytes bytes(count, '\0');
    std::uint32_t state = 2463534242u;
    for (char &byte : bytes)
    {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      byte = static_cast<char>(state & 0xff);
    }
    return bytes;
  }

  /** The bytes as a zlib stream (format 15) or a gzip stream (format 31). */
  inline Bytes Deflate(const Bytes &bytes, int windowBits)
  {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
  }
  inline Bytes Gzip(const Bytes &bytes) { return Deflate(bytes, 31); }
  inline Bytes Zlib(const Bytes &bytes) { return Deflate(bytes, 15); }

  template <class T>
  void Put(Bytes &bytes, std::size_t at, T value, bool bigEndian = false)
  {
    for (std::size_t i = 0; i < sizeof(T); ++i)
    {
      const std::size_t shift = 8 * (bigEndian ? sizeof(T) - 1 - i : i);
      bytes[at + i] = static_cast<char>((static_cast<std::uint64_t>(value) >> shift) & 0xff);
    }
  }

  /** Little-endian classic TIFF: the offset and entry count of directory `page` (from 1). The first
   *  directory's offset stands at byte 4; each directory is a 2-byte count, 12-byte entries and the
   *  next directory's 4-byte offset. */
  inline std::pair<std::uint32_t, std::uint16_t> TiffDirectory(const Bytes &bytes, int page)
  {
    std::uint32_t offset = 0;
    std::uint16_t entries = 0;
    std::memcpy(&offset, bytes.data() + 4, 4);
    for (int current = 1;; ++current)
    {
      std::memcpy(&entries, bytes.data() + offset, 2);
      if (current == page)
        return {offset, entries};
      std::memcpy(&offset, bytes.data() + offset + 2 + 12u * entries, 4);
    }
  }

  /** A valid 8 x 8 image of the given type written by ITK to `path`, returned as bytes. */
  template <class T>
  Bytes ItkFile(const fs::path &path, itk::ImageIOBase::Pointer io)
  {
    using ImageType = itk::Image<T, 2>;
    auto image = ImageType::New();
    image->SetRegions(itk::Size<2>{{8, 8}});
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(static_cast<T>(it.GetIndex()[0] * 7 + it.GetIndex()[1] * 13));
    {
      // Some I/O objects (BMP) close their file only when they are destroyed.
      auto writer = itk::ImageFileWriter<ImageType>::New();
      writer->SetInput(image);
      writer->SetFileName(path.string());
      writer->SetImageIO(io);
      io = nullptr;
      writer->Update();
    }
    return ReadBytes(path);
  }

  /** A BMP file of `width` x `height` 8-bit pixels after a palette of 256 greys (index i is the
   *  grey i), stored as `pixels` with the given compression (1: run-length codes, RLE8); the
   *  header declares `declaredBytes` bytes of pixel data, or the size of `pixels` when it is left
   *  at its default. */
  inline Bytes PaletteBmpFile(std::int32_t width, std::int32_t height, std::uint32_t compression, const Bytes &pixels,
                              std::uint32_t declaredBytes = std::numeric_limits<std::uint32_t>::max())
  {
    constexpr std::uint32_t headers = 14 + 40, palette = 256 * 4;
    Bytes bytes(headers + palette, '\0');
    bytes.replace(0, 2, "BM");
    Put<std::uint32_t>(bytes, 2, static_cast<std::uint32_t>(headers + palette + pixels.size()));
    Put<std::uint32_t>(bytes, 10, headers + palette); // where the pixels start
    Put<std::uint32_t>(bytes, 14, 40); // the info header's size
    Put<std::int32_t>(bytes, 18, width);
    Put<std::int32_t>(bytes, 22, height);
    Put<std::uint16_t>(bytes, 26, 1); // planes
    Put<std::uint16_t>(bytes, 28, 8); // bits per pixel
    Put<std::uint32_t>(bytes, 30, compression);
    Put<std::uint32_t>(bytes, 34, declaredBytes == std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(pixels.size()) : declaredBytes);
    for (std::uint32_t i = 0; i < 256; ++i)
      for (std::uint32_t channel = 0; channel < 3; ++channel)
        bytes[headers + 4 * i + channel] = static_cast<char>(i);
    return bytes + pixels;
  }

  /** A 348-byte NIfTI-1 header of a 4 x 4 x 4 unsigned char volume stored in the same file. */
  inline nifti_1_header NiftiHeader()
  {
    nifti_1_header header;
    std::memset(&header, 0, sizeof(header));
    header.sizeof_hdr = 348;
    header.dim[0] = 3;
    for (int i = 1; i < 8; ++i)
      header.dim[i] = i <= 3 ? 4 : 1;
    header.datatype = DT_UINT8;
    header.bitpix = 8;
    for (int i = 0; i < 8; ++i)
      header.pixdim[i] = 1.0f;
    header.vox_offset = 352.0f;
    std::memcpy(header.magic, "n+1", 4);
    return header;
  }

  /** The header, four bytes of no extensions and `dataBytes` bytes of voxels. */
  inline Bytes NiftiFile(const nifti_1_header &header, std::size_t dataBytes = 64)
  {
    Bytes bytes(reinterpret_cast<const char *>(&header), sizeof(header));
    bytes += Bytes(4, '\0');
    return bytes + Garbage(dataBytes);
  }

  /** A MetaImage header of a 4 x 4 x 4 unsigned char volume followed by `data`. `ndims` and `sizes`
   *  replace the default "3" and "4 4 4"; `fields` are added after them (one line each). */
  inline Bytes MetaImageFile(const std::string &fields,
                             const std::string &dataFile,
                             const Bytes &data,
                             const std::string &ndims = "3",
                             const std::string &sizes = "4 4 4")
  {
    return "ObjectType = Image\nNDims = " + ndims + "\nDimSize = " + sizes + "\n" + fields +
           "ElementType = MET_UCHAR\nElementDataFile = " + dataFile + "\n" + data;
  }

  /** A NRRD header of a 4 x 4 x 4 unsigned char volume with `fields` added (one line each). */
  inline Bytes NrrdHeader(const std::string &fields, const std::string &encoding = "raw")
  {
    std::string header = "NRRD0004\ntype: uchar\n";
    const auto has = [&](const char *key) { return fields.find(key) != std::string::npos; };
    header += has("dimension") ? "" : "dimension: 3\n";
    header += has("sizes") ? "" : "sizes: 4 4 4\n";
    return header + fields + "encoding: " + encoding + "\n";
  }

  /** The position of the first occurrence of `marker` in `bytes`, or npos. */
  inline std::size_t Find(const Bytes &bytes, const Bytes &marker) { return bytes.find(marker); }

  /** Writes every case into `folder` (which must exist and be empty) and lists them. */
  inline std::vector<HostileFile> WriteHostileFiles(const fs::path &folder)
  {
    std::vector<HostileFile> cases;
    const auto add = [&](const std::string &label, const std::string &name, const Bytes &bytes, const std::string &reason) {
      WriteBytes(folder / name, bytes);
      cases.push_back({label, folder / name, reason});
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    (void)nan;

    // MetaImage.
    const Bytes voxels = Garbage(64);
    add("mha cut short", "cut.mha", MetaImageFile("", "LOCAL", voxels.substr(0, 10)), "bytes");
    {
      const Bytes stream = Zlib(voxels);
      const Bytes cut = stream.substr(0, stream.size() / 2);
      add("mha compressed stream cut", "cutstream.mha",
          MetaImageFile("CompressedData = True\nCompressedDataSize = " + std::to_string(cut.size()) + "\n", "LOCAL", cut),
          "compressed");
      add("mha compressed size beyond the file", "compressedsize.mha",
          MetaImageFile("CompressedData = True\nCompressedDataSize = 100000\n", "LOCAL", stream), "bytes");
    }
    // MetaIO copies a field's name into a buffer of 255 characters.
    add("mha field name longer than MetaIO's buffer", "longname.mha", MetaImageFile(std::string(300, 'A') + " = 1\n", "LOCAL", voxels),
        "field name");
    add("mha object type longer than MetaIO's buffer", "longvalue.mha",
        "ObjectType = " + std::string(300, 'I') + "\nNDims = 3\nDimSize = 4 4 4\nElementType = MET_UCHAR\nElementDataFile = LOCAL\n" + voxels,
        "holds a value of");
    add("mhd data file missing", "missing.mhd", MetaImageFile("", "nosuch.raw", ""), "nosuch.raw");
    // Only LOCAL, Local and local put the voxels in the header's file; MetaIO opens other spellings.
    add("mha data file spelt lOCAL", "spelling.mha", MetaImageFile("", "lOCAL", voxels), "lOCAL");
    fs::create_directory(folder / "afolder.raw");
    add("mhd data file is a folder", "folder.mhd", MetaImageFile("", "afolder.raw", ""), "afolder.raw");
    add("mhd data file is the header", "self.mhd", MetaImageFile("", "self.mhd", ""), "self.mhd");
    add("mhd data file pattern with conversions", "pattern.mhd", MetaImageFile("", "d%s%n%03d.raw 1 4 1", ""), "%");
    add("mha negative dimension count", "ndims.mha", MetaImageFile("", "LOCAL", voxels, "-3"), "dimension");
    add("mha no dimensions", "ndims0.mha", MetaImageFile("", "LOCAL", voxels, "0", ""), "dimension");
    add("mha axis of 0 voxels", "zero.mha", MetaImageFile("", "LOCAL", voxels, "3", "4 0 4"), "size");
    add("mha negative size", "negative.mha", MetaImageFile("", "LOCAL", voxels, "3", "4 -2 4"), "size");
    add("mha absurd size", "absurd.mha", MetaImageFile("", "LOCAL", voxels, "3", "100000 100000 100000"), "bytes");
    add("mha NaN spacing", "nanspacing.mha", MetaImageFile("ElementSpacing = 1 nan 1\n", "LOCAL", voxels), "spacing");
    add("mha zero spacing", "zerospacing.mha", MetaImageFile("ElementSpacing = 1 0 1\n", "LOCAL", voxels), "spacing");
    add("mha singular direction", "singular.mha",
        MetaImageFile("TransformMatrix = 1 0 0 1 0 0 0 0 1\n", "LOCAL", voxels), "direction");
    add("mha NaN direction", "nandirection.mha",
        MetaImageFile("TransformMatrix = 1 0 0 0 nan 0 0 0 1\n", "LOCAL", voxels), "direction");

    // NIfTI.
    {
      const nifti_1_header valid = NiftiHeader();
      add("nii cut short", "cut.nii", NiftiFile(valid, 10), "bytes");
      nifti_1_header h = valid;
      h.vox_offset = 4096.0f;
      add("nii data offset past the end", "offset.nii", NiftiFile(h), "bytes");
      const Bytes gz = Gzip(NiftiFile(valid));
      add("nii.gz stream cut", "cut.nii.gz", gz.substr(0, gz.size() * 2 / 3), "compressed");
      add("nii.gz data cut", "shortdata.nii.gz", Gzip(NiftiFile(valid, 10)), "bytes");
      add("nii header cut", "header.nii", NiftiFile(valid).substr(0, 200), "header");
      h = valid;
      h.dim[2] = 0;
      add("nii axis of 0 voxels", "zero.nii", NiftiFile(h), "size");
      h = valid;
      h.dim[2] = -4;
      add("nii negative size", "negative.nii", NiftiFile(h), "size");
      h = valid;
      h.dim[1] = h.dim[2] = h.dim[3] = 32767;
      add("nii absurd size", "absurd.nii", NiftiFile(h), "bytes");
      const Bytes absurdGz = Gzip(NiftiFile(h));
      add("nii.gz absurd size", "absurd.nii.gz", absurdGz, "bytes");
      h = valid;
      h.dim[0] = -3;
      add("nii negative dimension count", "ndims.nii", NiftiFile(h), "header");
      h = valid;
      h.pixdim[2] = std::numeric_limits<float>::quiet_NaN();
      add("nii NaN spacing", "nanspacing.nii", NiftiFile(h), "spacing");
      h = valid;
      h.sform_code = NIFTI_XFORM_SCANNER_ANAT; // rows of zeros
      add("nii singular direction", "singular.nii", NiftiFile(h), "direction");
      h = valid;
      h.qform_code = NIFTI_XFORM_SCANNER_ANAT;
      h.quatern_b = std::numeric_limits<float>::quiet_NaN();
      add("nii NaN direction", "nandirection.nii", NiftiFile(h), "direction");
    }

    // NRRD.
    add("nrrd cut short", "cut.nrrd", NrrdHeader("") + "\n" + voxels.substr(0, 10), "fread got only 10");
    {
      const Bytes gz = Gzip(voxels);
      add("nrrd gzip stream cut", "cutstream.nrrd", NrrdHeader("", "gzip") + "\n" + gz.substr(0, gz.size() / 2), "expected 64 bytes");
    }
    add("nrrd zero direction", "zerodirection.nrrd",
        NrrdHeader("space: RAS\nspace directions: (0,0,0) (0,1,0) (0,0,1)\n") + "\n" + voxels, "direction");
    add("nrrd NaN direction", "nandirection.nrrd",
        NrrdHeader("space: RAS\nspace directions: (1,0,0) (0,nan,0) (0,0,1)\n") + "\n" + voxels, "direction");
    add("nrrd singular direction", "singular.nrrd",
        NrrdHeader("space: RAS\nspace directions: (1,0,0) (1,0,0) (0,0,1)\n") + "\n" + voxels, "direction");
    add("nrrd axis of 0 voxels", "zero.nrrd", NrrdHeader("sizes: 4 0 4\n") + "\n" + voxels, "");
    add("nrrd absurd size", "absurd.nrrd", NrrdHeader("sizes: 100000 100000 100000\n") + "\n" + voxels, "bytes");
    add("nrrd absurd compressed size", "absurdgz.nrrd",
        NrrdHeader("sizes: 100000 100000 100000\n", "gzip") + "\n" + Gzip(voxels), "bytes");
    add("nhdr data file missing", "missing.nhdr", NrrdHeader("data file: nosuch.raw\n"), "nosuch.raw");
    add("nhdr data file is a folder", "folder.nhdr", NrrdHeader("data file: afolder.raw\n"), "afolder.raw");
    add("nhdr data file is the header", "self.nhdr", NrrdHeader("data file: self.nhdr\n"), "self.nhdr");
    add("nhdr data file pattern with conversions", "pattern.nhdr", NrrdHeader("data file: d%03d%s%n.raw 1 4 1\n"), "%");

    // PNG.
    {
      const Bytes png = ItkFile<unsigned char>(folder / "valid.png", itk::PNGImageIO::New());
      fs::remove(folder / "valid.png");
      add("png garbage after the signature", "garbage.png", png.substr(0, 8) + Garbage(200), "PNG");
      add("png cut short", "cut.png", png.substr(0, png.size() * 2 / 3), "PNG");
      // IHDR: length (4), "IHDR" (4), width (4), height (4), 5 more bytes, CRC over type and data.
      Bytes huge = png;
      const std::size_t ihdr = Find(huge, "IHDR");
      Put<std::uint32_t>(huge, ihdr + 4, 65536u, true);
      Put<std::uint32_t>(huge, ihdr + 8, 32768u, true);
      const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(huge.data() + ihdr), 17);
      Put<std::uint32_t>(huge, ihdr + 17, static_cast<std::uint32_t>(crc), true);
      add("png declaring 2^31 pixels", "huge.png", huge, "bytes");
      // After IHDR, an ancillary chunk declaring 2^31 - 1 bytes of a file of a hundred.
      Bytes chunk(4, '\0');
      Put<std::uint32_t>(chunk, 0, 0x7fffffffu, true);
      add("png chunk longer than the file", "chunk.png", png.substr(0, ihdr + 21) + chunk + "sCAL" + Bytes("\x01" "1\0" "1", 4) + png.substr(ihdr + 21),
          "PNG");
    }

    // JPEG.
    {
      const Bytes jpeg = ItkFile<unsigned char>(folder / "valid.jpg", itk::JPEGImageIO::New());
      fs::remove(folder / "valid.jpg");
      add("jpeg garbage after the signature", "garbage.jpg", jpeg.substr(0, 3) + Garbage(300), "JPEG");
      add("jpeg cut short", "cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), "JPEG");
      // Start of frame (baseline or progressive): marker (2), length (2), precision (1), height (2), width (2).
      Bytes huge = jpeg;
      const std::size_t frame = std::min(Find(huge, "\xff\xc0"), Find(huge, "\xff\xc2"));
      Put<std::uint16_t>(huge, frame + 5, 65500, true);
      Put<std::uint16_t>(huge, frame + 7, 65500, true);
      add("jpeg declaring 2^32 pixels", "huge.jpg", huge, "bytes");
    }

    // BMP.
    {
      const Bytes bmp = ItkFile<unsigned char>(folder / "valid.bmp", itk::BMPImageIO::New());
      fs::remove(folder / "valid.bmp");
      add("bmp garbage after the signature", "garbage.bmp", bmp.substr(0, 2) + Garbage(300), "BMP");
      add("bmp cut short", "cut.bmp", bmp.substr(0, bmp.size() - 20), "bytes");
      Bytes huge = bmp;
      Put<std::int32_t>(huge, 18, 100000);
      Put<std::int32_t>(huge, 22, 100000);
      add("bmp declaring 10^10 pixels", "huge.bmp", huge, "bytes");
      // Run-length codes of a 4 x 4 image, which ITK's reader follows wherever they lead: a run
      // of 255 pixels, more row ends than rows, a move past the image, a code cut by the end of
      // the codes, and more codes declared than the file holds.
      const Bytes end("\0\1", 2);
      add("bmp run of pixels past the image", "rlerun.bmp", PaletteBmpFile(4, 4, 1, Bytes("\xff\x07", 2) + end), "outside its 4 x 4 pixels");
      add("bmp row end below the first row", "rlerows.bmp", PaletteBmpFile(4, 4, 1, Bytes(10, '\0') + Bytes("\x01\x07", 2) + end),
          "outside its 4 x 4 pixels");
      add("bmp move past the image", "rlemove.bmp", PaletteBmpFile(4, 4, 1, Bytes("\0\2\xff\0\x01\x07", 6) + end), "outside its 4 x 4 pixels");
      add("bmp run-length code cut", "rlecut.bmp", PaletteBmpFile(4, 4, 1, Bytes("\x04\x07\0\3\x01\x02", 6)), "end inside a code");
      add("bmp run-length codes beyond the file", "rlesize.bmp", PaletteBmpFile(4, 4, 1, Bytes("\x04\x07", 2) + end, 2000000000u),
          "2000000000 bytes of run-length codes");
      // Bit fields: ITK's reader reads rows of pixels, 4096 here from 40 bytes, the rest as its memory held them.
      add("bmp of another compression cut short", "bitfields.bmp", PaletteBmpFile(64, 64, 3, Bytes(40, '\x55')), "the file holds 40 bytes of pixels");
    }

    // TIFF.
    {
      const Bytes tiff = ItkFile<unsigned char>(folder / "valid.tif", itk::TIFFImageIO::New());
      fs::remove(folder / "valid.tif");
      add("tiff garbage after the signature", "garbage.tif", tiff.substr(0, 4) + Garbage(300), "TIFF");
      add("tiff cut short", "cut.tif", tiff.substr(0, 40), "TIFF");
      Bytes huge = tiff;
      const auto [directory, entries] = TiffDirectory(huge, 1);
      for (std::uint16_t e = 0; e < entries; ++e)
      {
        const std::size_t entry = directory + 2 + 12u * e;
        std::uint16_t tag = 0, type = 0;
        std::memcpy(&tag, huge.data() + entry, 2);
        std::memcpy(&type, huge.data() + entry + 2, 2);
        if (tag == 256 || tag == 257) // image width and length
        {
          if (type == 3)
            Put<std::uint16_t>(huge, entry + 8, 60000);
          else
            Put<std::uint32_t>(huge, entry + 8, 1000000u);
        }
      }
      add("tiff declaring 10^12 pixels", "huge.tif", huge, "bytes");
      // Pages written by libtiff itself: grey, 8 rows in one strip, of garbage pixels.
      const auto writePages = [](const fs::path &path, std::initializer_list<std::uint32_t> widths, int bitsPerSample,
                                 const char *date) {
        TIFF *file = TIFFOpen(path.c_str(), "w");
        if (file == nullptr)
          return;
        for (std::uint32_t width : widths)
        {
          TIFFSetField(file, TIFFTAG_IMAGEWIDTH, width);
          TIFFSetField(file, TIFFTAG_IMAGELENGTH, 8);
          TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
          TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, 1);
          TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
          TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, 8);
          if (date != nullptr)
            TIFFSetField(file, TIFFTAG_DATETIME, date);
          if (widths.size() > 1)
            TIFFSetField(file, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
          Bytes pixels = Garbage(static_cast<std::size_t>(bitsPerSample / 8) * 8 * width);
          TIFFWriteEncodedStrip(file, 0, pixels.data(), static_cast<tmsize_t>(pixels.size()));
          if (widths.size() > 1)
            TIFFWriteDirectory(file);
        }
        TIFFClose(file);
      };
      // A date shorter than its format.
      const fs::path dated = folder / "date.tif";
      writePages(dated, {8u}, 8, "2024:01:01");
      cases.push_back({"tiff date shorter than its format", dated, "TIFF date"});
      // The date's entry under a tag nobody knows, its text without the closing NUL.
      {
        Bytes untermed = ReadBytes(dated);
        const auto [first, dateEntries] = TiffDirectory(untermed, 1);
        for (std::uint16_t e = 0; e < dateEntries; ++e)
        {
          const std::size_t entry = first + 2 + 12u * e;
          std::uint16_t tag = 0;
          std::uint32_t count = 0, at = 0;
          std::memcpy(&tag, untermed.data() + entry, 2);
          std::memcpy(&count, untermed.data() + entry + 4, 4);
          std::memcpy(&at, untermed.data() + entry + 8, 4);
          if (tag == 306) // the date, 11 bytes at an offset
          {
            Put<std::uint16_t>(untermed, entry, 65000);
            untermed[at + count - 1] = 'x';
          }
        }
        add("tiff text of an unknown tag without its NUL", "untermed.tif", untermed, "NUL");
      }
      // Two texts of the whole file each (38 bytes: header, a directory of two entries, no next).
      {
        Bytes texts(38, '\0');
        texts.replace(0, 3, "II*");
        Put<std::uint32_t>(texts, 4, 8);
        Put<std::uint16_t>(texts, 8, 2);
        for (std::size_t entry : {10u, 22u})
        {
          Put<std::uint16_t>(texts, entry, static_cast<std::uint16_t>(65000 + entry));
          Put<std::uint16_t>(texts, entry + 2, 2);
          Put<std::uint32_t>(texts, entry + 4, 38);
          Put<std::uint32_t>(texts, entry + 8, 0);
        }
        add("tiff whose texts hold more bytes than the file", "texts.tif", texts, "more bytes than the file");
      }
      // One page of 8 x 8 pixels written raw by libtiff with the given tags (numbers) and `data`
      // as its one strip, or its one tile when the tags give a tile width.
      const auto writeRawPage = [](const fs::path &path, std::initializer_list<std::pair<ttag_t, std::uint32_t>> tags, const Bytes &data) {
        TIFF *file = TIFFOpen(path.c_str(), "w");
        if (file == nullptr)
          return;
        bool tiled = false;
        for (const auto &[tag, value] : {std::pair<ttag_t, std::uint32_t>{TIFFTAG_IMAGEWIDTH, 8}, {TIFFTAG_IMAGELENGTH, 8},
                                         {TIFFTAG_SAMPLESPERPIXEL, 1}, {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK}})
          TIFFSetField(file, tag, value);
        for (const auto &[tag, value] : tags)
        {
          TIFFSetField(file, tag, value);
          tiled = tiled || tag == TIFFTAG_TILEWIDTH;
        }
        Bytes bytes = data;
        if (tiled)
          TIFFWriteRawTile(file, 0, bytes.data(), static_cast<tmsize_t>(bytes.size()));
        else
          TIFFWriteRawStrip(file, 0, bytes.data(), static_cast<tmsize_t>(bytes.size()));
        TIFFClose(file);
      };
      // A tile of 2^31 pixels for an image of 64: ITK's reader allocates it (2 GB from 400 bytes).
      const fs::path tile = folder / "tile.tif";
      writeRawPage(tile, {{TIFFTAG_BITSPERSAMPLE, 8}, {TIFFTAG_TILEWIDTH, 65536}, {TIFFTAG_TILELENGTH, 32768}}, Bytes(256, '\0'));
      cases.push_back({"tiff tile larger than the file can hold", tile, "tiles of 65536 x 32768 pixels"});
      // NeXT codes of 1-bit pixels: ITK's copy of libtiff writes past the row (a crash), today's libtiff refuses them.
      const fs::path next = folder / "next.tif";
      writeRawPage(next, {{TIFFTAG_BITSPERSAMPLE, 1}, {TIFFTAG_IMAGEWIDTH, 4096}, {TIFFTAG_IMAGELENGTH, 1}, {TIFFTAG_COMPRESSION, COMPRESSION_NEXT}},
                   Bytes(200, '\xff'));
      cases.push_back({"tiff NeXT codes of 1-bit pixels", next, "cannot be decoded (NeXTPreDecode"});
      // A volume whose second page is narrower than its first.
      const fs::path pages = folder / "pages.tif";
      writePages(pages, {8u, 2u}, 16, nullptr);
      cases.push_back({"tiff volume whose pages differ in width", pages, "page 2"});
      // A volume of two equal pages, its second directory pointing back at the first.
      {
        const fs::path loop = folder / "loop.tif";
        writePages(loop, {8u, 8u}, 8, nullptr);
        Bytes bytes = ReadBytes(loop);
        const auto [second, secondEntries] = TiffDirectory(bytes, 2);
        Put<std::uint32_t>(bytes, second + 2 + 12u * secondEntries, TiffDirectory(bytes, 1).first);
        WriteBytes(loop, bytes);
        cases.push_back({"tiff whose chain of pages loops", loop, "loops"});
      }
      // The narrower volume's second page without its width: its tag becomes one nobody knows.
      {
        Bytes widthless = ReadBytes(pages);
        const auto [second, secondEntries] = TiffDirectory(widthless, 2);
        for (std::uint16_t e = 0; e < secondEntries; ++e)
        {
          std::uint16_t tag = 0;
          std::memcpy(&tag, widthless.data() + second + 2 + 12u * e, 2);
          if (tag == 256)
            Put<std::uint16_t>(widthless, second + 2 + 12u * e, 65000);
        }
        add("tiff volume whose second page has no width", "widthless.tif", widthless, "page 2");
      }
    }

    // DICOM.
    {
      Bytes preamble(128, '\0');
      add("dicom preamble only", "preamble.dcm", preamble + "DICM", "DICOM");
      // Without an extension a file reaches the DICOM reader by its content; in a folder, with the series.
      add("dicom preamble only, no extension", "preamble", preamble + "DICM", "no reader");
      // The group length and version of the file meta information, then an element whose value
      // representation is no known one ("3."): GDCM stops the process with an assertion on it.
      const Bytes meta("\x02\x00\x00\x00UL\x04\x00\x28\x00\x00\x00"
                       "\x02\x00\x01\x00OB\x00\x00\x02\x00\x00\x00\x00\x01"
                       "\x02\x00\x02\x00" "3.2.1125.1.512015086953417142441",
                       12 + 14 + 4 + 32);
      add("dicom meta element of an unknown value representation", "badvr.dcm", preamble + "DICM" + meta, "DICOM");
      fs::create_directory(folder / "series");
      WriteBytes(folder / "series" / "slice1", preamble + "DICM");
      cases.push_back({"dicom folder holding a damaged file", folder / "series", "slice1"});
      // Under the child's memory limit GDCM takes the element for unreadable; without it, GDCM
      // sorting the folder into series stops the process on it.
      fs::create_directory(folder / "badseries");
      WriteBytes(folder / "badseries" / "meta1", preamble + "DICM" + meta);
      cases.push_back({"dicom folder holding a file of an unknown value representation", folder / "badseries", "meta1"});
      const Bytes dicom = ItkFile<short>(folder / "valid.dcm", itk::GDCMImageIO::New());
      fs::remove(folder / "valid.dcm");
      add("dicom pixel data cut", "cut.dcm", dicom.substr(0, dicom.size() - 50), "bytes");
    }
    return cases;
  }
} // namespace vexo_hostile

#endif
