// Checks of PNG, JPEG, BMP and TIFF files. PNG and JPEG files are decoded once with their own
// libraries, whose errors are caught here with the libraries' error callbacks: ITK's readers of
// both formats abort or crash on the same damage.

#include "vexoimagefilechecks.h"


#include <itkBMPImageIO.h>
#include <png.h>
#include <tiffio.h>

#include <cstdarg>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

// libjpeg's header needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace vexo
{
  namespace imagefilechecks
  {
    namespace
    {
      using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

      File OpenFile(const std::string &path)
      {
        File file(std::fopen(path.c_str(), "rb"), std::fclose);
        if (!file)
          throw CheckFailure() << "the file cannot be opened";
        return file;
      }

      void RefuseDeclaredSize(std::uint64_t fileBytes, std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow, const char *format)
      {
        // Every stored byte decodes to at most DeflateRatio bytes (PNG's deflate; JPEG and the
        // others stay far below it).
        const std::uint64_t limit = fileBytes * DeflateRatio;
        if (height != 0 && bytesPerRow > limit / height)
          throw CheckFailure() << "the " << format << " header declares " << width << " x " << height
                      << " pixels, more than the file's " << fileBytes << " bytes can hold";
      }

      struct PngFailure
      {
        char message[256];
      };

      void PngError(png_structp png, png_const_charp message)
      {
        auto *failure = static_cast<PngFailure *>(png_get_error_ptr(png));
        std::snprintf(failure->message, sizeof(failure->message), "%s", message);
        png_longjmp(png, 1);
      }

      void PngWarning(png_structp, png_const_charp) {}

      struct PngReadGuard
      {
        png_structp png = nullptr;
        png_infop info = nullptr;
        ~PngReadGuard()
        {
          if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        }
      };

      // The two functions that libpng may jump out of hold no object with a destructor.
      bool ReadPngInfo(png_structp png, png_infop info, std::FILE *file)
      {
        if (setjmp(png_jmpbuf(png)))
          return false;
        png_init_io(png, file);
        png_set_sig_bytes(png, 8);
        png_read_info(png, info);
        return true;
      }

      bool ReadPngRows(png_structp png, png_infop info, png_bytep row, png_uint_32 height)
      {
        if (setjmp(png_jmpbuf(png)))
          return false;
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        for (int pass = 0; pass < passes; ++pass)
          for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, row, nullptr);
        png_read_end(png, nullptr);
        return true;
      }

      struct JpegFailure
      {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
        int damage; // warnings that mean damaged data
        char warning[JMSG_LENGTH_MAX];
        bool tooLarge;
      };

      void JpegErrorExit(j_common_ptr info)
      {
        auto *failure = reinterpret_cast<JpegFailure *>(info->err);
        (*info->err->format_message)(info, failure->message);
        std::longjmp(failure->jump, 1);
      }

      void JpegMessage(j_common_ptr info, int level)
      {
        // libjpeg goes on after damaged data with grey voxels and a warning.
        auto *failure = reinterpret_cast<JpegFailure *>(info->err);
        const int code = info->err->msg_code;
        const bool damage = code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_JPEG_EOF ||
                            code == JWRN_MUST_RESYNC || code == JWRN_NOT_SEQUENTIAL || code == JWRN_BOGUS_PROGRESSION;
        if (level < 0 && damage && failure->damage++ == 0)
          (*info->err->format_message)(info, failure->warning);
      }

      bool DecodeJpeg(jpeg_decompress_struct *info, JpegFailure *failure, std::FILE *file, std::uint64_t fileBytes)
      {
        if (setjmp(failure->jump))
          return false;
        jpeg_stdio_src(info, file);
        jpeg_read_header(info, TRUE);
        const std::uint64_t width = info->image_width, height = info->image_height;
        const std::uint64_t components = static_cast<std::uint64_t>(info->num_components);
        if (height != 0 && width * components > fileBytes * DeflateRatio / height)
        {
          failure->tooLarge = true;
          return true;
        }
        jpeg_start_decompress(info);
        JSAMPARRAY row =
          (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, info->output_width * info->output_components, 1);
        while (info->output_scanline < info->output_height)
          jpeg_read_scanlines(info, row, 1);
        jpeg_finish_decompress(info);
        return true;
      }

      /** What ITK's TIFF reader takes from the first page for all pages. */
      struct TiffPageLayout
      {
        std::uint32_t width = 0, length = 0;
        std::uint16_t bitsPerSample = 0, samplesPerPixel = 0, sampleFormat = 0, planarConfiguration = 0, photometric = 0;

        bool operator==(const TiffPageLayout &other) const
        {
          return width == other.width && length == other.length && bitsPerSample == other.bitsPerSample &&
                 samplesPerPixel == other.samplesPerPixel && sampleFormat == other.sampleFormat &&
                 planarConfiguration == other.planarConfiguration && photometric == other.photometric;
        }
      };

      TiffPageLayout TiffPageLayoutOf(TIFF *tiff)
      {
        TiffPageLayout layout;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.length);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.sampleFormat);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planarConfiguration);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric);
        return layout;
      }

      template <class T>
      T LittleEndian(const unsigned char *bytes)
      {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
          value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
        return static_cast<T>(value);
      }
    } // namespace

    void CheckPngFile(const std::string &path)
    {
      const std::uint64_t fileBytes = RegularFileSize(path, "the file");
      File file = OpenFile(path);
      png_byte signature[8] = {};
      if (std::fread(signature, 1, sizeof(signature), file.get()) != sizeof(signature) || png_sig_cmp(signature, 0, sizeof(signature)) != 0)
        throw CheckFailure() << "the file is not a PNG file (it lacks the PNG signature)";

      PngFailure failure{};
      PngReadGuard guard;
      png_structp png = guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, PngError, PngWarning);
      png_infop info = guard.info = png != nullptr ? png_create_info_struct(png) : nullptr;
      if (png == nullptr || info == nullptr)
        throw CheckFailure() << "the PNG reader cannot be set up";
      // libpng allocates what the length of a text, profile, palette-suggestion or calibration
      // chunk declares (up to 2 GiB) before it reads the chunk. The check needs none of them: they
      // are skipped unread, so a chunk longer than the file ends the read at the file's end. What
      // ITK's reader takes from them is checked in its header.
      static const png_byte skipped[] = "iCCP\0iTXt\0pCAL\0sCAL\0sPLT\0tEXt\0zTXt\0eXIf";
      png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, 8);
      png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(fileBytes * DeflateRatio + 4096));
      if (!ReadPngInfo(png, info, file.get()))
        throw CheckFailure() << "the PNG data are damaged (" << failure.message << ")";
      const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
      const std::uint64_t rowBytes = png_get_rowbytes(png, info);
      // Each stored row starts with a filter byte.
      RefuseDeclaredSize(fileBytes, width, height, rowBytes + 1, "PNG");
      std::vector<png_byte> row(rowBytes);
      if (!ReadPngRows(png, info, row.data(), height))
        throw CheckFailure() << "the PNG data are damaged (" << failure.message << ")";
    }

    void CheckJpegFile(const std::string &path)
    {
      const std::uint64_t fileBytes = RegularFileSize(path, "the file");
      File file = OpenFile(path);
      JpegFailure failure{};
      jpeg_decompress_struct info{};
      info.err = jpeg_std_error(&failure.manager);
      failure.manager.error_exit = JpegErrorExit;
      failure.manager.emit_message = JpegMessage;
      jpeg_create_decompress(&info);
      const bool decoded = DecodeJpeg(&info, &failure, file.get(), fileBytes);
      const std::uint64_t width = info.image_width, height = info.image_height;
      jpeg_destroy_decompress(&info);
      if (!decoded)
        throw CheckFailure() << "the JPEG data are damaged (" << failure.message << ")";
      if (failure.tooLarge)
        throw CheckFailure() << "the JPEG header declares " << width << " x " << height << " pixels, more than the file's " << fileBytes
                    << " bytes can hold";
      if (failure.damage > 0)
        throw CheckFailure() << "the JPEG data are damaged (" << failure.warning << ")";
    }

    namespace
    {
      /** A text entry of a TIFF directory whose bytes hold no closing NUL. */
      struct UnterminatedTiffText
      {
        std::size_t page;
        std::uint16_t tag;
      };

      /** ITK's TIFF reader (its own copy of an older libtiff) counts the pages by walking the chain
       *  of directories, and does not end on a chain that loops. The walk also gives the text
       *  entries without their closing NUL. */
      std::vector<UnterminatedTiffText> CheckTiffDirectoryChain(const std::string &path)
      {
        std::vector<UnterminatedTiffText> unterminated;
        std::ifstream file(path, std::ios::binary);
        unsigned char header[16] = {};
        file.read(reinterpret_cast<char *>(header), sizeof(header));
        const bool little = header[0] == 'I' && header[1] == 'I', big = header[0] == 'M' && header[1] == 'M';
        if (!little && !big)
          return unterminated;
        const auto number = [&](const unsigned char *bytes, std::size_t size) {
          std::uint64_t value = 0;
          for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(bytes[little ? i : size - 1 - i]) << (8 * i);
          return value;
        };
        const std::uint64_t version = number(header + 2, 2);
        if (version != 42 && version != 43)
          return unterminated;
        // Classic TIFF: 2-byte counts, 12-byte entries, 4-byte offsets; BigTIFF: 8, 20, 8.
        const bool bigTiff = version == 43;
        const std::size_t countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12, offsetBytes = bigTiff ? 8 : 4;
        const std::uint64_t fileBytes = RegularFileSize(path, "the file");
        std::uint64_t offset = number(header + (bigTiff ? 8 : 4), offsetBytes);
        std::set<std::uint64_t> seen;
        // The texts stored apart from their entries; a file stores each once, so together they fit in it.
        std::uint64_t textBytes = 0;
        for (std::size_t page = 1; offset != 0 && offset < fileBytes; ++page)
        {
          if (!seen.insert(offset).second)
            throw CheckFailure() << "the chain of pages of the TIFF file loops back after page " << page - 1;
          unsigned char field[8] = {};
          file.clear();
          file.seekg(static_cast<std::streamoff>(offset));
          if (!file.read(reinterpret_cast<char *>(field), static_cast<std::streamsize>(countBytes)))
            return unterminated;
          const std::uint64_t entries = number(field, countBytes);
          if (entries > fileBytes / entryBytes)
            return unterminated;
          std::vector<unsigned char> directory(static_cast<std::size_t>(entries * entryBytes));
          if (!file.read(reinterpret_cast<char *>(directory.data()), static_cast<std::streamsize>(directory.size())) ||
              !file.read(reinterpret_cast<char *>(field), static_cast<std::streamsize>(offsetBytes)))
            return unterminated;
          const std::uint64_t next = number(field, offsetBytes);
          // Text entries (type 2): their bytes in the entry when they fit, else at its offset.
          for (std::uint64_t e = 0; e < entries; ++e)
          {
            const unsigned char *entry = directory.data() + e * entryBytes;
            const std::uint64_t count = number(entry + 4, bigTiff ? 8 : 4);
            if (number(entry + 2, 2) != 2 || count == 0)
              continue;
            const unsigned char *value = entry + (bigTiff ? 12 : 8);
            bool terminated = false;
            if (count <= offsetBytes)
              terminated = std::memchr(value, 0, static_cast<std::size_t>(count)) != nullptr;
            else
            {
              const std::uint64_t at = number(value, offsetBytes);
              if (at > fileBytes || count > fileBytes - at)
                continue; // beyond the file: libtiff drops the entry
              textBytes += count;
              if (textBytes > fileBytes)
                throw CheckFailure() << "the texts of the TIFF file's tags hold more bytes than the file";
              std::vector<char> text(static_cast<std::size_t>(count));
              file.clear();
              file.seekg(static_cast<std::streamoff>(at));
              terminated = !file.read(text.data(), static_cast<std::streamsize>(count)) ||
                           std::memchr(text.data(), 0, text.size()) != nullptr;
            }
            if (!terminated)
              unterminated.push_back({page, static_cast<std::uint16_t>(number(entry, 2))});
          }
          offset = next;
        }
        return unterminated;
      }
    } // namespace

    void CheckTiffFile(const std::string &path)
    {
      const std::vector<UnterminatedTiffText> unterminated = CheckTiffDirectoryChain(path);
      // libtiff's own reader; its complaints reach the exception through ITK's reader, not the console.
      TIFFSetErrorHandler(nullptr);
      TIFFSetWarningHandler(nullptr);
      std::unique_ptr<TIFF, void (*)(TIFF *)> tiff(TIFFOpen(path.c_str(), "r"), TIFFClose);
      if (!tiff)
        return; // ITK's reader refuses it with its reason
      // ITK's reader copies the 20 characters that the date's definition fixes, whatever the file holds.
      char *date = nullptr;
      if (TIFFGetField(tiff.get(), TIFFTAG_DATETIME, &date) == 1 && date != nullptr && std::strlen(date) < 19)
        throw CheckFailure() << "the TIFF date \"" << date << "\" has " << std::strlen(date) << " characters, not the 19 of its format";
      // ITK's reader reads every page of a volume with the first page's layout: a page of another
      // size or sample layout would be read past the end of the row buffer libtiff sizes for it.
      // A page libtiff cannot read, ITK's older copy of it may read with a layout of its own.
      const TiffPageLayout first = TiffPageLayoutOf(tiff.get());
      const tdir_t pages = TIFFNumberOfDirectories(tiff.get());
      for (tdir_t page = 2; page <= pages; ++page)
      {
        if (TIFFReadDirectory(tiff.get()) != 1)
          throw CheckFailure() << "page " << page << " of the TIFF file cannot be read";
        if (!(TiffPageLayoutOf(tiff.get()) == first))
          throw CheckFailure() << "page " << page << " of the TIFF file has another size or sample layout than its first page";
      }
      // libtiff ends the text of the tags it knows with a NUL; ITK's reader takes the text of a tag
      // that libtiff does not know as it stands in the file, up to a NUL past its end.
      for (const UnterminatedTiffText &text : unterminated)
      {
        const TIFFField *field = TIFFFindField(tiff.get(), text.tag, TIFF_ANY);
        if (field == nullptr || TIFFFieldIsAnonymous(field))
          throw CheckFailure() << "page " << text.page << " of the TIFF file holds the text of tag " << text.tag
                               << " without its closing NUL";
      }
    }

    namespace
    {
      /** The first error libtiff reports on a file, for the refusal. */
      int KeepFirstTiffError(TIFF *, void *userData, const char *module, const char *format, va_list arguments)
      {
        auto &first = *static_cast<std::string *>(userData);
        if (first.empty())
        {
          char text[512];
          std::vsnprintf(text, sizeof(text), format, arguments);
          first = (module != nullptr ? std::string(module) + ": " : std::string()) + text;
        }
        return 1;
      }

      int DropTiffWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

      /** Decodes every strip or tile of the current page of `tiff` with libtiff; throws naming the
       *  page when one is larger than the file's bytes can hold or cannot be decoded. */
      void DecodeTiffPage(TIFF *tiff, tdir_t page, std::uint64_t fileBytes, const std::string &firstError)
      {
        const bool tiled = TIFFIsTiled(tiff) != 0;
        const std::uint64_t pieceBytes = tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
        const std::uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
        // ITK's reader sizes its buffer of a strip or tile by the page's layout.
        if (pieceBytes > fileBytes * DeflateRatio)
        {
          std::uint32_t width = 0, length = 0;
          TIFFGetField(tiff, tiled ? TIFFTAG_TILEWIDTH : TIFFTAG_IMAGEWIDTH, &width);
          if (tiled)
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &length);
          else
            TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &length);
          throw CheckFailure() << "page " << page << " of the TIFF file stores its pixels in " << (tiled ? "tiles" : "strips") << " of "
                               << width << " x " << length << " pixels (" << pieceBytes << " bytes), more than the file's " << fileBytes
                               << " bytes can hold";
        }
        std::vector<unsigned char> piece(static_cast<std::size_t>(pieceBytes));
        for (std::uint32_t p = 0; p < pieces; ++p)
        {
          const tmsize_t decoded = tiled ? TIFFReadEncodedTile(tiff, p, piece.data(), static_cast<tmsize_t>(piece.size()))
                                         : TIFFReadEncodedStrip(tiff, p, piece.data(), static_cast<tmsize_t>(piece.size()));
          if (decoded < 0)
            throw CheckFailure() << "page " << page << " of the TIFF file cannot be decoded (" << (firstError.empty() ? "libtiff failed" : firstError)
                                 << ")";
        }
      }

      /** Walks the run-length codes (RLE8) of a BMP file as ITK's reader decodes them, without a
       *  bound of its own: from the last row up, each pixel at row * width + column of the image,
       *  a row's end going one row down (below the first row: past the image) and setting the
       *  column to 0, a move adding to column and subtracting from row, and the codes read from a
       *  buffer of the header's data size. Throws where ITK's reader would write past the image or
       *  read past that buffer. */
      void CheckBmpRunLengthCodes(const std::vector<unsigned char> &codes, std::uint64_t width, std::uint64_t height)
      {
        const std::uint64_t pixels = width * height;
        // Signed: a row's end below the first row leaves the image, as ITK's unsigned row wraps.
        std::int64_t row = static_cast<std::int64_t>(height) - 1;
        std::uint64_t column = 0;
        const auto place = [&](std::uint64_t count) {
          if (count == 0)
            return;
          if (row < 0 || static_cast<std::uint64_t>(row) * width + column + count > pixels)
            throw CheckFailure() << "the run-length codes of the BMP file place pixels outside its " << width << " x " << height
                                 << " pixels";
          column += count;
        };
        const auto byteAt = [&](std::size_t at) {
          if (at >= codes.size())
            throw CheckFailure() << "the run-length codes of the BMP file end inside a code (at byte " << at << " of " << codes.size()
                                 << ")";
          return codes[at];
        };
        for (std::size_t i = 0; i < codes.size(); i += 2)
        {
          const unsigned char count = codes[i], value = byteAt(i + 1);
          if (count != 0)
          {
            place(count);
            continue;
          }
          if (value == 0) // end of a row
          {
            --row;
            column = 0;
          }
          else if (value == 1) // end of the image
            return;
          else if (value == 2) // a move by (dx, dy)
          {
            column += byteAt(i + 2);
            row -= byteAt(i + 3);
            i += 2;
          }
          else // `value` pixels as they stand, padded to an even count
          {
            byteAt(i + 1 + value);
            place(value);
            i += value + (value % 2);
          }
        }
      }
    } // namespace

    void CheckTiffData(itk::ImageIOBase &io, const std::string &path, std::uint64_t bytes)
    {
      CheckCompressedBound(io, path, bytes);
      // ITK's reader decodes with its own older copy of libtiff, whose decoders write past their
      // buffers on data that today's libtiff refuses (NeXT codes of 1-bit pixels): every strip and
      // tile of every page is decoded here first.
      const std::uint64_t fileBytes = RegularFileSize(path, "the file");
      std::string firstError;
      std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions *)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
      if (!options)
        throw CheckFailure() << "the TIFF reader cannot be set up";
      TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstTiffError, &firstError);
      TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropTiffWarning, nullptr);
      std::unique_ptr<TIFF, void (*)(TIFF *)> tiff(TIFFOpenExt(path.c_str(), "r", options.get()), TIFFClose);
      if (!tiff)
        throw CheckFailure() << "the TIFF file cannot be opened (" << (firstError.empty() ? "libtiff failed" : firstError) << ")";
      for (tdir_t page = 1;; ++page)
      {
        DecodeTiffPage(tiff.get(), page, fileBytes, firstError);
        if (TIFFReadDirectory(tiff.get()) != 1)
          return;
      }
    }

    void CheckBmpData(itk::ImageIOBase &io, const std::string &path, std::uint64_t)
    {
      const std::uint64_t fileBytes = RegularFileSize(path, "the file");
      // Where the pixels start and how many bits each takes, from the file and info headers, and
      // the bytes of the pixel data (of run-length codes, the only size ITK's reader takes).
      unsigned char header[38] = {};
      std::ifstream(path, std::ios::binary).read(reinterpret_cast<char *>(header), sizeof(header));
      const std::uint64_t dataOffset = LittleEndian<std::uint32_t>(header + 10);
      const std::uint64_t bitsPerPixel = LittleEndian<std::uint16_t>(header + 28);
      const std::uint64_t dataBytes = LittleEndian<std::uint32_t>(header + 34);
      const std::uint64_t width = io.GetDimensions(0), height = io.GetNumberOfDimensions() > 1 ? io.GetDimensions(1) : 1;
      const std::uint64_t stored = fileBytes > dataOffset ? fileBytes - dataOffset : 0;
      if (io.GetNumberOfDimensions() < 1 || bitsPerPixel == 0 || bitsPerPixel > 32)
        throw CheckFailure() << "the BMP header is damaged";
      const std::uint64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
      const auto *bmp = dynamic_cast<itk::BMPImageIO *>(&io);
      const long compression = bmp != nullptr ? bmp->GetBMPCompression() : 0;
      // ITK's reader decodes run-length codes (RLE8) for colour pixels and palette indices only;
      // every other file, whatever compression its header names, it reads as rows of pixels, and
      // rows the file does not hold are left as the memory held them.
      const bool runLength = compression == 1 && (io.GetNumberOfComponents() == 3 || io.GetIsReadAsScalarPlusPalette());
      if (!runLength)
      {
        if (height != 0 && rowBytes > stored / height)
          throw CheckFailure() << "the file holds " << stored << " bytes of pixels, its header declares " << width << " x " << height
                      << " pixels of " << bitsPerPixel << " bits (the file is cut short or its header is wrong)";
        return;
      }
      if (height != 0 && width > stored * 128 / height) // run-length codes: 2 bytes for at most 255 pixels
      {
        throw CheckFailure() << "the BMP header declares " << width << " x " << height << " pixels, more than the file's " << stored
                    << " bytes of run-length codes can hold";
      }
      // ITK's reader allocates the header's data size, reads that much from the pixel offset and
      // follows the codes without a bound, writing where they say.
      if (dataBytes > stored)
        throw CheckFailure() << "the BMP header declares " << dataBytes << " bytes of run-length codes, the file holds " << stored
                             << " after its pixel offset (the file is cut short or its header is wrong)";
      std::vector<unsigned char> codes(static_cast<std::size_t>(dataBytes));
      std::ifstream file(path, std::ios::binary);
      file.seekg(static_cast<std::streamoff>(dataOffset));
      if (!file.read(reinterpret_cast<char *>(codes.data()), static_cast<std::streamsize>(codes.size())))
        throw CheckFailure() << "the run-length codes of the BMP file cannot be read";
      CheckBmpRunLengthCodes(codes, width, height);
    }
  } // namespace imagefilechecks
} // namespace vexo
