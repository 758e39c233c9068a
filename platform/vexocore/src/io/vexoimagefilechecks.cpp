#include "vexoimagefilechecks.h"

#include "vexoregularfile.h"

#include <NrrdIO.h>
#include <metaImage.h>
#include <nifti1_io.h>

#include <vnl/vnl_matrix.h>
#include <vnl/algo/vnl_determinant.h>

#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace vexo
{
  namespace imagefilechecks
  {
    namespace
    {
      /** Text headers are read at most this far: a header is a few kB, a file list longer. */
      constexpr std::size_t MaximumHeaderBytes = 1 << 20;
      /** Numbered data files of one image, at most. */
      constexpr long long MaximumDataFiles = 1 << 20;
      /** The buffer MetaIO keeps a field's name in. */
      constexpr std::size_t MetaIONameLength = 255;

      std::uint64_t CheckedProduct(std::uint64_t a, std::uint64_t b, const char *what)
      {
        if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
          throw CheckFailure() << "the header declares more " << what << " than can be counted";
        return a * b;
      }

      std::string Trimmed(const std::string &text)
      {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
          return "";
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
      }

      std::vector<std::string> Words(const std::string &text)
      {
        std::istringstream stream(text);
        std::vector<std::string> words;
        for (std::string word; stream >> word;)
          words.push_back(word);
        return words;
      }

      /** A whole number in the "C" format, or false. */
      bool ReadWholeNumber(const std::string &word, long long &value)
      {
        std::istringstream stream(word);
        stream.imbue(std::locale::classic());
        stream >> value;
        return !stream.fail() && stream.eof();
      }

      /** The whole number at the start of `word`, as "%d" of scanf reads it; false without one. */
      bool LeadingWholeNumber(const std::string &word, long long &value)
      {
        const std::size_t sign = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
        if (sign >= word.size() || !std::isdigit(static_cast<unsigned char>(word[sign])))
          return false;
        errno = 0;
        value = std::strtoll(word.c_str(), nullptr, 10);
        return errno == 0;
      }

      /** Where the lines of a text header end: at "\n" alone, every "\r" kept in the line, as
       *  ITK's Stimulate reader reads them (getline), or also at a "\r" alone, as NrrdIO reads them. */
      enum class LineEnds
      {
        Newline,
        NewlineOrReturn
      };

      /** Hands the lines of a text header to `visit` from the start of the file until `visit`
       *  returns false or the file ends (a last line without its end too). No length stops the
       *  reading: the libraries read a header however long it is, so a check that stopped early
       *  would pass what lies beyond. */
      template <class Visit>
      void ForEachHeaderLine(const std::string &path, LineEnds ends, Visit visit)
      {
        RegularFileStream file(path);
        if (!file)
          throw CheckFailure() << "the file " << file.Problem();
        std::streambuf &buffer = *file.rdbuf();
        std::string line;
        for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc())
        {
          if (c != '\n' && (c != '\r' || ends == LineEnds::Newline))
          {
            line.push_back(static_cast<char>(c));
            continue;
          }
          if (c == '\r' && buffer.sgetc() == '\n')
            buffer.sbumpc();
          if (!visit(line))
            return;
          line.clear();
        }
        if (!line.empty())
          visit(line);
      }

      bool SameFile(const fs::path &a, const fs::path &b)
      {
        std::error_code error;
        return fs::equivalent(a, b, error);
      }

      /** `name` as a data file of the header at `headerPath`: relative names start at its folder. */
      fs::path DataFilePath(const std::string &headerPath, const std::string &name)
      {
        const fs::path file(name);
        return file.is_absolute() ? file : fs::path(headerPath).parent_path() / file;
      }

      /** A data file that a header names: a regular file other than the header itself. */
      std::uint64_t DataFileSize(const std::string &headerPath, const fs::path &file)
      {
        const std::uint64_t size = RegularFileSize(file.string(), "the data file");
        if (SameFile(file, headerPath))
          throw CheckFailure() << "the header names itself as its data file \"" << file.string() << "\"";
        return size;
      }

      /** A pipe, socket or device where a library would open a file by name blocks the library or
       *  never ends: refused before it gets there. Missing files and folders are left to the checks
       *  that follow. */
      void RefuseSpecialFile(const fs::path &file, const std::string &role)
      {
        const std::string problem = SpecialFileProblem(file.string(), fs::file_type::regular);
        if (!problem.empty())
          throw CheckFailure() << role << " \"" << file.string() << "\" " << problem;
      }

      /** The names of numbered data files made from a checked pattern. */
      std::vector<std::string> NumberedNames(const std::string &pattern, long long first, long long last, long long step)
      {
        CheckNumberPattern(pattern);
        if (step == 0 || (last - first) / step < 0 || (last - first) / step >= MaximumDataFiles)
          throw CheckFailure() << "the data file pattern \"" << pattern << "\" numbers files from " << first << " to " << last
                      << " in steps of " << step;
        std::vector<std::string> names;
        for (long long i = first; step > 0 ? i <= last : i >= last; i += step)
        {
          char name[4096];
          std::snprintf(name, sizeof(name), pattern.c_str(), static_cast<int>(i));
          names.emplace_back(name);
        }
        return names;
      }

      void RefuseShortData(std::uint64_t available, std::uint64_t bytes)
      {
        if (available < bytes)
          throw CheckFailure() << "the file holds " << available << " bytes of voxels, its header declares " << bytes
                      << " (the file is cut short or its header is wrong)";
      }

      void RefuseBeyondCompressionBound(std::uint64_t stored, std::uint64_t bytes)
      {
        if (stored > std::numeric_limits<std::uint64_t>::max() / DeflateRatio || bytes > stored * DeflateRatio)
          throw CheckFailure() << "the header declares " << bytes << " bytes of voxels, more than the " << stored
                      << " compressed bytes of the file can hold";
      }

      /** Decodes `length` bytes of zlib or gzip data from `offset` of the file to their end and
       *  returns the decoded byte count; throws when the data are damaged or end early. */
      std::uint64_t InflatedBytes(const std::string &path, std::uint64_t offset, std::uint64_t length)
      {
        RegularFileStream file(path);
        file.seekg(static_cast<std::streamoff>(offset));
        z_stream stream{};
        // 32 added to the window bits: zlib and gzip headers are both recognised.
        if (inflateInit2(&stream, MAX_WBITS + 32) != Z_OK)
          throw CheckFailure() << "the decompressor cannot be started";
        std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&stream, inflateEnd);
        std::vector<char> input(1 << 16), output(1 << 18);
        std::uint64_t decoded = 0;
        int status = Z_OK;
        while (status != Z_STREAM_END)
        {
          if (stream.avail_in == 0)
          {
            const std::uint64_t wanted = std::min<std::uint64_t>(input.size(), length);
            file.read(input.data(), static_cast<std::streamsize>(wanted));
            const auto got = static_cast<std::uint64_t>(file.gcount());
            if (got == 0)
              throw CheckFailure() << "the compressed data end before their stream does (the file is cut short)";
            length -= got;
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = static_cast<uInt>(got);
          }
          stream.next_out = reinterpret_cast<Bytef *>(output.data());
          stream.avail_out = static_cast<uInt>(output.size());
          status = inflate(&stream, Z_NO_FLUSH);
          if (status != Z_OK && status != Z_STREAM_END)
            throw CheckFailure() << "the compressed data are damaged (" << (stream.msg ? stream.msg : "zlib error " + std::to_string(status)) << ")";
          decoded += output.size() - stream.avail_out;
        }
        return decoded;
      }

      /** Decodes a whole gzip file (all its members) and returns the decoded byte count; throws
       *  when the stream is damaged or cut short. */
      std::uint64_t GzipFileBytes(const std::string &path)
      {
        gzFile file = gzopen(path.c_str(), "rb");
        if (file == nullptr)
          throw CheckFailure() << "the file cannot be opened";
        std::vector<char> buffer(1 << 18);
        std::uint64_t decoded = 0;
        int read = 0;
        while ((read = gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
          decoded += static_cast<std::uint64_t>(read);
        int error = Z_OK;
        const std::string message = gzerror(file, &error);
        const int closed = gzclose_r(file);
        if (read < 0 || (error != Z_OK && error != Z_STREAM_END))
          throw CheckFailure() << "the compressed data are damaged (" << message << ")";
        if (closed == Z_BUF_ERROR)
          throw CheckFailure() << "the compressed data end before their stream does (the file is cut short)";
        return decoded;
      }

      /** How MetaIO reads the value of a field it knows: the rest of the line, or numbers. */
      struct MetaIOField
      {
        std::string name;
        bool text = true;
        /** Numbers: this many, or, for a field that depends on the count of dimensions, that count
         *  (a matrix: its square). */
        std::size_t count = 0;
        bool perDimension = false;
        bool matrix = false;
        /** MetaIO reads no field after this one (ElementDataFile). */
        bool last = false;
      };

      /** MetaIO's own header parser, with its table of fields and the stored size of compressed
       *  data in reach. */
      class MetaImageHeader : public MetaImage
      {
      public:
        std::streamoff CompressedBytes() const { return m_CompressedDataSize; }

        /** The fields MetaIO's header pass reads, from the table it sets up for it. */
        static std::vector<MetaIOField> Fields()
        {
          MetaImageHeader header;
          header.M_SetupReadFields();
          std::vector<MetaIOField> fields;
          for (const MET_FieldRecordType *record : header.m_Fields)
          {
            MetaIOField field;
            field.name = record->name;
            field.text = record->type == MET_STRING || record->type == MET_ASCII_CHAR || record->type == MET_NONE || record->type == MET_OTHER;
            field.perDimension = record->dependsOn >= 0;
            field.matrix = record->type == MET_FLOAT_MATRIX;
            const std::size_t length = record->length > 0 ? static_cast<std::size_t>(record->length) : 1;
            field.count = field.matrix ? length * length : length;
            field.last = record->terminateRead;
            fields.push_back(field);
          }
          header.ClearFields();
          return fields;
        }
      };

      /** MetaIO takes the voxels from the header's own file for these three spellings only; any
       *  other, "lOCAL" say, names a data file. */
      bool IsLocalDataFile(const std::string &name) { return name == "LOCAL" || name == "Local" || name == "local"; }

      /** One stretch of a file that holds voxel data, and how many of its bytes the reader takes
       *  as voxels (0 for a file it names but does not read). */
      struct DataRegion
      {
        std::string file;
        std::uint64_t offset;
        std::uint64_t length;
        std::uint64_t wanted;
      };
    } // namespace

    std::uint64_t PhysicalMemory()
    {
      const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
      return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : UINT64_MAX;
    }

    std::uint64_t RegularFileSize(const std::string &path, const std::string &role)
    {
      const std::string problem = RegularFileProblem(path);
      if (!problem.empty())
        throw CheckFailure() << role << " \"" << path << "\" " << problem;
      std::error_code error;
      const std::uintmax_t size = fs::file_size(path, error);
      if (error)
        throw CheckFailure() << role << " \"" << path << "\" cannot be read: " << error.message();
      return size;
    }

    std::uint64_t ImageBytes(const itk::ImageIOBase &io)
    {
      std::uint64_t bytes = CheckedProduct(io.GetComponentSize(), io.GetNumberOfComponents(), "bytes");
      for (unsigned int i = 0; i < io.GetNumberOfDimensions(); ++i)
      {
        if (io.GetDimensions(i) == 0)
          throw CheckFailure() << "axis " << i << " has 0 voxels";
        bytes = CheckedProduct(bytes, io.GetDimensions(i), "bytes");
      }
      return bytes;
    }

    void CheckGeometry(const itk::ImageIOBase &io)
    {
      const unsigned int dimension = io.GetNumberOfDimensions();
      const unsigned int spatial = std::min(dimension, 3u);
      for (unsigned int i = 0; i < dimension; ++i)
      {
        const double spacing = io.GetSpacing(i);
        if (!std::isfinite(spacing) || !(spacing > 0.0))
          throw CheckFailure() << "axis " << i << " has the spacing " << spacing << " (a spacing must be finite and positive)";
        if (!std::isfinite(io.GetOrigin(i)))
          throw CheckFailure() << "axis " << i << " has the origin " << io.GetOrigin(i);
      }
      vnl_matrix<double> direction(spatial, spatial);
      for (unsigned int c = 0; c < spatial; ++c)
      {
        const std::vector<double> axis = io.GetDirection(c);
        for (unsigned int r = 0; r < spatial; ++r)
        {
          const double value = r < axis.size() ? axis[r] : 0.0;
          if (!std::isfinite(value))
            throw CheckFailure() << "the direction of axis " << c << " is not finite";
          direction(r, c) = value;
        }
      }
      // Directions are unit vectors: a determinant this small leaves no usable orientation.
      if (spatial > 0 && !(std::abs(vnl_determinant(direction)) > 1e-6))
        throw CheckFailure() << "the direction of the axes is singular (two axes share a direction or one has none)";
    }

    std::uint64_t CheckImageHeader(itk::ImageIOBase &io, const DataCheck &checkData)
    {
      const unsigned int dimension = io.GetNumberOfDimensions();
      if (dimension < 1 || dimension > 4)
        throw CheckFailure() << "images of " << dimension << " dimensions cannot be loaded (1 to 4)";
      if (io.GetComponentType() == itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE || io.GetNumberOfComponents() == 0)
        throw CheckFailure() << "the component type " << itk::ImageIOBase::GetComponentTypeAsString(io.GetComponentType())
                             << " cannot be loaded";
      const std::uint64_t bytes = ImageBytes(io);
      for (unsigned int i = 0; i < dimension; ++i)
        if (io.GetDimensions(i) > std::numeric_limits<unsigned int>::max())
          throw CheckFailure() << "axis " << i << " has " << io.GetDimensions(i) << " voxels, more than an image can hold";
      CheckGeometry(io);
      if (checkData)
        checkData(io, bytes);
      return bytes;
    }

    void CheckNumberPattern(const std::string &pattern)
    {
      int numbers = 0;
      bool other = false;
      for (std::size_t i = 0; i < pattern.size(); ++i)
      {
        if (pattern[i] != '%')
          continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%')
        {
          ++i;
          continue;
        }
        std::size_t j = i + 1;
        while (j < pattern.size() && std::string("-+ #0").find(pattern[j]) != std::string::npos)
          ++j;
        const std::size_t widthStart = j;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])))
          ++j;
        const bool numberConversion = j < pattern.size() && (pattern[j] == 'd' || pattern[j] == 'i') && j - widthStart <= 3;
        if (numberConversion)
          ++numbers;
        else
          other = true;
        i = j;
      }
      if (numbers != 1 || other)
        throw CheckFailure() << "the data file pattern \"" << pattern
                    << "\" must hold exactly one whole-number conversion (such as %03d) and no other";
    }

    namespace
    {
      /** Whether the text before a NRRD line's colon names the data file field: NrrdIO takes
       *  "data file" and "datafile" in any case. Blanks are left out here too (NrrdIO refuses a
       *  line with them), so that no spelling it takes is missed. */
      bool IsNrrdDataFileField(const std::string &identifier)
      {
        std::string letters;
        for (const char c : identifier)
          if (c != ' ' && c != '\t')
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return letters == "datafile";
      }

      /** NrrdIO's test whether a data file field numbers its files: its first "%" that is not
       *  part of "%%" is followed by digits and "d". */
      bool NrrdNumbersDataFiles(const std::string &value)
      {
        for (std::size_t i = value.find('%'); i != std::string::npos; i = value.find('%', i))
        {
          if (i + 1 < value.size() && value[i + 1] == '%')
          {
            i += 2;
            continue;
          }
          std::size_t j = i + 1;
          while (j < value.size() && std::isdigit(static_cast<unsigned char>(value[j])))
            ++j;
          return j < value.size() && value[j] == 'd';
        }
        return false;
      }

      /** The names NrrdIO opens for numbered data files, walked as NrrdIO walks them: from `first`
       *  by `step` while not past `last`, in the numbers of an int. Empty for a range that NrrdIO
       *  refuses itself before it opens anything: one that numbers no file (NrrdIO also counts the
       *  files and wants one for each piece of the image). */
      std::vector<std::string> NrrdNumberedNames(const std::string &pattern, int first, int last, int step)
      {
        // NrrdIO refuses a step of 0, and a range whose end the step leads away from, in ints:
        // (last - first) * step < 0, both wrapping around as the machine's ints do.
        const auto wrapped = [](long long value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); };
        if (step == 0 || wrapped(static_cast<long long>(wrapped(static_cast<long long>(last) - first)) * step) < 0 ||
            (step > 0 ? first > last : first < last))
          return {};
        const long long count = (static_cast<long long>(last) - first) / step + 1;
        // NrrdIO counts its files by adding the step to an int until it passes `last`; where that
        // sum leaves the int's numbers, it wraps around and the count never ends.
        const long long next = first + count * step;
        if (next > std::numeric_limits<int>::max() || next < std::numeric_limits<int>::min())
          throw CheckFailure() << "the data file pattern \"" << pattern << "\" numbers files from " << first << " to " << last
                               << " in steps of " << step << ", which the NRRD reader counts without end";
        if (count > MaximumDataFiles)
          throw CheckFailure() << "the data file pattern \"" << pattern << "\" numbers " << count << " files (from " << first << " to "
                               << last << " in steps of " << step << "), more than the " << MaximumDataFiles
                               << " data files a header may name";
        return NumberedNames(pattern, first, last, step);
      }
    } // namespace

    void CheckNrrdHeaderText(const std::string &path)
    {
      // NrrdIO opens the data files a header names already in its header pass: a named pipe among
      // them would block it. So the header is read as NrrdIO reads it, and more widely where that
      // costs no more than the refusal of a pipe: lines end at "\n", "\r\n" or "\r"; each is a C
      // string (it ends at a NUL); the header ends at its first empty line, however far into the
      // file; a name stands as it is written, blanks after it too, and is also looked at without them.
      const auto refuseSpecial = [&path](const std::string &name) {
        if (!name.empty())
          RefuseSpecialFile(DataFilePath(path, name), "the data file");
      };
      bool inHeader = true, list = false;
      ForEachHeaderLine(path, LineEnds::NewlineOrReturn, [&](const std::string &text) {
        const std::string line = text.substr(0, text.find('\0'));
        if (list)
        {
          // After "LIST" NrrdIO takes every line to the end of the file as a name, empty ones too.
          refuseSpecial(line);
          refuseSpecial(Trimmed(line));
        }
        if (!inHeader)
          return true;
        if (text.empty())
        {
          inHeader = false;
          return list;
        }
        const auto colon = line.find(':');
        if (line[0] == '#' || colon == std::string::npos || !IsNrrdDataFileField(line.substr(0, colon)))
          return true;
        // NrrdIO skips the blanks after the colon; the rest of the line is the value.
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        refuseSpecial(value);
        refuseSpecial(Trimmed(value));
        if (value.compare(0, 4, "LIST") == 0)
          list = true;
        // "<pattern> <first> <last> <step> [<sub-dimension>]": NrrdIO's pattern ends at the first
        // blank, and scanf reads the numbers after it.
        const std::string pattern = value.substr(0, value.find_first_of(" \t"));
        if (pattern.find('%') != std::string::npos)
          CheckNumberPattern(pattern);
        int first = 0, last = 0, step = 0;
        if ((pattern.find('%') != std::string::npos || NrrdNumbersDataFiles(value)) &&
            std::sscanf(value.c_str() + pattern.size(), "%d %d %d", &first, &last, &step) == 3)
          for (const std::string &name : NrrdNumberedNames(pattern, first, last, step))
            refuseSpecial(name);
        return true;
      });
    }

    namespace
    {
      /** The largest count of channels a MetaImage header may give: MetaIO counts the bytes of a
       *  voxel (at most 8 bytes a channel) in an int. */
      constexpr long long MaximumMetaImageChannels = std::numeric_limits<int>::max() / 8;

      bool IsCSpace(int c) { return c != std::char_traits<char>::eof() && std::isspace(static_cast<unsigned char>(c)); }
      bool IsCDigit(int c) { return c != std::char_traits<char>::eof() && std::isdigit(static_cast<unsigned char>(c)); }

      bool SameNameInAnyCase(const std::string &a, const char *b)
      {
        const std::string other(b);
        return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
                 return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
      }

      /** A MetaImage header read character by character, as MetaIO reads it from its stream. */
      class MetaHeaderReader
      {
      public:
        explicit MetaHeaderReader(std::streambuf &buffer) : m_Buffer(buffer) {}

        int Peek() { return m_Buffer.sgetc(); }
        int Get() { return m_Buffer.sbumpc(); }
        bool AtEnd() { return Peek() == std::char_traits<char>::eof(); }

        /** The rest of the line without its "\n", which is read too (getline). */
        std::string RestOfLine()
        {
          std::string text;
          for (int c = Get(); c != std::char_traits<char>::eof() && c != '\n'; c = Get())
            text.push_back(static_cast<char>(c));
          return text;
        }

        /** The characters MetaIO's `>>` into a double takes as a number: a sign, digits with a
         *  point, an exponent after digits. Empty where no number starts. */
        std::string NumberText()
        {
          std::string text;
          if (Peek() == '+' || Peek() == '-')
            text.push_back(static_cast<char>(Get()));
          bool digits = false;
          while (IsCDigit(Peek()))
            text.push_back(static_cast<char>(Get())), digits = true;
          if (Peek() == '.')
          {
            text.push_back(static_cast<char>(Get()));
            while (IsCDigit(Peek()))
              text.push_back(static_cast<char>(Get())), digits = true;
          }
          if (digits && (Peek() == 'e' || Peek() == 'E'))
          {
            text.push_back(static_cast<char>(Get()));
            if (Peek() == '+' || Peek() == '-')
              text.push_back(static_cast<char>(Get()));
            while (IsCDigit(Peek()))
              text.push_back(static_cast<char>(Get()));
          }
          return text;
        }

      private:
        std::streambuf &m_Buffer;
      };

      /** Numbers of a MetaImage field, read as MetaIO reads them: each after any blanks and line
       *  ends, then the rest of the line of the last one is skipped. */
      struct MetaNumbers
      {
        /** The value as the header writes it: from its start to the end of the line of its last
         *  number, line ends as blanks, blanks around it dropped. */
        std::string text;
        /** Every number asked for was there. */
        bool complete = true;
      };

      MetaNumbers ReadMetaNumbers(MetaHeaderReader &reader, std::size_t count)
      {
        MetaNumbers numbers;
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
        {
          std::string blanks;
          while (IsCSpace(reader.Peek()))
            blanks.push_back(static_cast<char>(reader.Get()));
          const std::string number = reader.NumberText();
          char *end = nullptr;
          const bool read = !number.empty() && (static_cast<void>(std::strtod(number.c_str(), &end)), *end == '\0');
          if (!read)
          {
            // MetaIO's stream fails here and it reads no further field.
            numbers.complete = false;
            if (blanks.find('\n') != std::string::npos)
            {
              numbers.text = Trimmed(text);
              return numbers;
            }
            text += blanks + number;
            break;
          }
          text += blanks + number;
        }
        text += reader.RestOfLine();
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::replace(text.begin(), text.end(), '\r', ' ');
        numbers.text = Trimmed(text);
        return numbers;
      }

      /** A text value as MetaIO keeps it: at most 499 characters of the line (getline into its
       *  buffer of 500), the blanks and unprintable characters at its end dropped, to its first NUL. */
      std::string MetaIOText(std::string line)
      {
        line = line.substr(0, 499);
        while (!line.empty() && !(std::isprint(static_cast<unsigned char>(line.back())) && !std::isspace(static_cast<unsigned char>(line.back()))))
          line.pop_back();
        return line.substr(0, line.find('\0'));
      }
    } // namespace

    void CheckMetaImageHeaderText(const std::string &path)
    {
      // MetaIO reads the header as one stream of characters, not by lines, up to its data file
      // field: a field's name starts after any blanks and line ends and ends at "=", ":", "\r" or
      // "\n" (blanks and tabs after it dropped, compared in its case to the first NUL); its value
      // follows the next "=" or ":", however far on, after the "=", ":", blanks and tabs that
      // follow; a text value is the rest of that line, numbers are read across line ends. The check
      // reads it so too, with MetaIO's own table of fields, so that every count MetaIO trusts is
      // looked at where MetaIO finds it.
      static const std::vector<MetaIOField> fields = MetaImageHeader::Fields();
      RegularFileStream file(path);
      if (!file)
        throw CheckFailure() << "the file " << file.Problem();
      MetaHeaderReader reader(*file.rdbuf());
      long long dimensions = -1;
      while (!reader.AtEnd())
      {
        while (IsCSpace(reader.Peek()) && reader.Peek() != '=' && reader.Peek() != ':')
          reader.Get();
        std::string name;
        for (int c = reader.Peek(); c != std::char_traits<char>::eof() && c != '=' && c != ':' && c != '\r' && c != '\n'; c = reader.Peek())
        {
          name.push_back(static_cast<char>(reader.Get()));
          // MetaIO stops reading the header at a name of 500 characters; this one is refused below.
          if (name.size() >= 500)
            break;
        }
        while (name.size() > 1 && (name.back() == ' ' || name.back() == '\t'))
          name.pop_back();
        // MetaIO copies a field's name (a whole line without "=" or ":") into a buffer of 255 characters.
        if (name.size() >= MetaIONameLength)
          throw CheckFailure() << "the MetaImage header holds a field name or line of " << name.size() << " characters (at most "
                               << MetaIONameLength - 1 << ")";
        if (reader.AtEnd())
          return;
        const std::string key = name.substr(0, name.find('\0'));
        const auto known = std::find_if(fields.begin(), fields.end(), [&key](const MetaIOField &field) { return field.name == key; });
        // The value starts after the next "=" or ":" and the separators, blanks and tabs after it.
        while (!reader.AtEnd() && reader.Peek() != '=' && reader.Peek() != ':')
          reader.Get();
        if (reader.AtEnd())
          return;
        reader.Get();
        std::string skipped;
        while (reader.Peek() == '=' || reader.Peek() == ':' || reader.Peek() == ' ' || reader.Peek() == '\t')
          skipped.push_back(static_cast<char>(reader.Get()));
        if (reader.AtEnd())
          return;

        if (known == fields.end() || known->text)
        {
          std::string line = reader.RestOfLine();
          if (!line.empty() && line.back() == '\r')
            line.pop_back();
          // MetaIO copies the values of these fields into buffers of 255 characters.
          for (const char *copied : {"Comment", "ObjectType", "ObjectSubType", "AcquisitionDate", "Name"})
            if (SameNameInAnyCase(key, copied) && skipped.size() + line.size() >= MetaIONameLength)
              throw CheckFailure() << "the MetaImage header's field " << key << " holds a value of " << skipped.size() + line.size()
                                   << " characters (at most " << MetaIONameLength - 1 << ")";
          if (known != fields.end() && known->last)
          {
            const std::vector<std::string> words = Words(MetaIOText(line));
            if (!words.empty() && words[0].find('%') != std::string::npos)
              CheckNumberPattern(words[0]);
            return;
          }
          continue;
        }

        // Numbers; MetaIO refuses a field of the dimensions before their count.
        const std::size_t count = !known->perDimension ? known->count
                                  : dimensions < 1     ? 0
                                                       : static_cast<std::size_t>(known->matrix ? dimensions * dimensions : dimensions);
        const MetaNumbers numbers = ReadMetaNumbers(reader, count);
        const std::string &value = numbers.text;
        if (key == "NDims")
        {
          // MetaIO loops for ever over a negative count.
          if (!ReadWholeNumber(value, dimensions) || dimensions < 1 || dimensions > 4)
            throw CheckFailure() << "images of " << value << " dimensions cannot be loaded (1 to 4)";
        }
        else if (key == "DimSize")
        {
          const std::vector<std::string> sizes = Words(value);
          if (dimensions < 1 || sizes.size() != static_cast<std::size_t>(dimensions))
            throw CheckFailure() << "the header gives " << sizes.size() << " sizes (\"" << value << "\") for " << dimensions << " dimensions";
          for (std::size_t i = 0; i < sizes.size(); ++i)
          {
            long long size = 0;
            if (!ReadWholeNumber(sizes[i], size) || size < 1 || size > std::numeric_limits<int>::max())
              throw CheckFailure() << "axis " << i << " has the size " << sizes[i] << " (a size must be a whole number from 1)";
          }
        }
        else if (key == "ElementNumberOfChannels")
        {
          long long channels = 0;
          if (!ReadWholeNumber(value, channels) || channels < 1 || channels > MaximumMetaImageChannels)
            throw CheckFailure() << "the header gives " << value << " channels a voxel (a whole number from 1 to " << MaximumMetaImageChannels
                                 << ")";
        }
        // Where MetaIO's reading of numbers fails, it reads no further field and refuses the
        // header; the check does not follow it there.
        if (!numbers.complete && count > 0)
          throw CheckFailure() << "the MetaImage header's field " << key << " holds \"" << value << "\" where MetaIO reads " << count
                               << (count == 1 ? " number" : " numbers");
      }
    }

    void CheckNiftiHeader(const std::string &path)
    {
      // The library reports its findings on the console; the exception carries them here.
      nifti_set_debug_level(0);
      int swapped = 0;
      std::unique_ptr<nifti_1_header, void (*)(void *)> header(nifti_read_header(path.c_str(), &swapped, 1), std::free);
      if (!header)
        throw CheckFailure() << "the NIfTI header is damaged (its size, dimensions or data type are not valid)";
      // The header check accepts sizes of 0 (and ITK reads them as 1), so sizes are checked here.
      const int dimensions = header->dim[0];
      for (int i = 1; i <= dimensions; ++i)
        if (header->dim[i] < 1)
          throw CheckFailure() << "axis " << i - 1 << " has the size " << header->dim[i] << " (a size must be at least 1)";
      if (!std::isfinite(header->vox_offset) || header->vox_offset < 0.0f)
        throw CheckFailure() << "the header places the voxels at the offset " << header->vox_offset;
      // The library replaces values that are not finite by defaults, and the file's geometry with them.
      for (int i = 1; i <= dimensions; ++i)
        if (!std::isfinite(header->pixdim[i]))
          throw CheckFailure() << "axis " << i - 1 << " has the spacing " << header->pixdim[i] << " (a spacing must be finite)";
      const float quaternion[] = {header->quatern_b, header->quatern_c, header->quatern_d, header->qoffset_x, header->qoffset_y, header->qoffset_z};
      for (float value : quaternion)
        if (header->qform_code > 0 && !std::isfinite(value))
          throw CheckFailure() << "the direction or origin of the axes (qform) is not finite";
      for (const float *row : {header->srow_x, header->srow_y, header->srow_z})
        for (int i = 0; i < 4; ++i)
          if (header->sform_code > 0 && !std::isfinite(row[i]))
            throw CheckFailure() << "the direction or origin of the axes (sform) is not finite";
    }

    void CheckNiftiData(itk::ImageIOBase &, const std::string &path, std::uint64_t)
    {
      nifti_set_debug_level(0);
      std::unique_ptr<nifti_image, void (*)(nifti_image *)> image(nifti_image_read(path.c_str(), 0), nifti_image_free);
      if (!image)
        throw CheckFailure() << "the NIfTI header is damaged";
      // The file's own voxels: ITK may widen them (scaled values become float).
      const std::uint64_t bytes = CheckedProduct(image->nvox, static_cast<std::uint64_t>(image->nbyper), "bytes");
      const std::uint64_t offset = image->iname_offset < 0 ? 0 : static_cast<std::uint64_t>(image->iname_offset);
      const std::string dataFile = image->iname != nullptr ? image->iname : path;
      const std::uint64_t stored = RegularFileSize(dataFile, "the data file");
      if (nifti_is_gzfile(dataFile.c_str()))
      {
        RefuseBeyondCompressionBound(stored, bytes);
        const std::uint64_t decoded = GzipFileBytes(dataFile);
        RefuseShortData(decoded > offset ? decoded - offset : 0, bytes);
      }
      else
      {
        RefuseShortData(stored > offset ? stored - offset : 0, bytes);
      }
    }

    namespace
    {
      /** MetaIO keeps each word of a data file list or pattern field, and a pattern, in a buffer
       *  of this many characters (a longer one overruns it). */
      constexpr std::size_t MetaIOWordBuffer = 80;

      /** The words of a data file field as MetaIO splits it: at blanks only (a tab belongs to a
       *  word), runs of blanks as one. */
      std::vector<std::string> MetaIOWords(const std::string &value)
      {
        std::vector<std::string> words;
        std::istringstream stream(value);
        for (std::string word; std::getline(stream, word, ' ');)
          if (!word.empty())
            words.push_back(word);
        return words;
      }

      void RefuseLongMetaIOWord(const std::string &value, const std::string &word)
      {
        if (word.size() >= MetaIOWordBuffer)
          throw CheckFailure() << "the data file field \"" << value << "\" holds the word \"" << word << "\" of " << word.size()
                               << " characters (at most " << MetaIOWordBuffer - 1 << ")";
      }

      /** A data file name as MetaIO opens it: one that starts with "/" or "~" as it stands, any
       *  other in the header's folder. */
      fs::path MetaIODataFilePath(const std::string &headerPath, const std::string &name)
      {
        if (!name.empty() && (name[0] == '/' || name[0] == '~'))
          return fs::path(name);
        return DataFilePath(headerPath, name);
      }

      /** A name of a data file list as MetaIO takes it from its line: the characters at its end
       *  that are blanks or unprintable dropped (its first kept), to its first NUL. */
      std::string MetaIOListName(std::string line)
      {
        while (line.size() > 1 && !(std::isprint(static_cast<unsigned char>(line.back())) && !std::isspace(static_cast<unsigned char>(line.back()))))
          line.pop_back();
        return line.substr(0, line.find('\0'));
      }
    } // namespace

    void CheckMetaImageData(itk::ImageIOBase &, const std::string &path, std::uint64_t bytes)
    {
      // MetaIO reads from a file stream of its own kind; the header was looked at before its header pass.
      std::ifstream stream(path, std::ios::binary);
      MetaImageHeader header;
      if (!stream || !header.ReadStream(0, &stream, false))
        throw CheckFailure() << "the MetaImage header cannot be read";
      const std::uint64_t dataStart = static_cast<std::uint64_t>(std::max<std::streamoff>(0, stream.tellg()));
      const std::string dataFile = header.ElementDataFileName();
      const int headerSize = header.HeaderSize();
      const int dimensions = header.NDims();

      // Where the voxels are stored, walked as MetaIO walks them when it reads them: after the
      // header, in one file, a list of files or numbered files. Every file named must be a regular
      // file other than the header; `wanted` is what MetaIO reads of it.
      std::vector<DataRegion> regions;
      const auto addFile = [&](const fs::path &file, std::uint64_t wanted) {
        const std::uint64_t size = DataFileSize(path, file);
        regions.push_back({file.string(), 0, size, wanted});
      };
      if (IsLocalDataFile(dataFile))
      {
        const std::uint64_t size = RegularFileSize(path, "the file");
        regions.push_back({path, dataStart, size > dataStart ? size - dataStart : 0, bytes});
      }
      else if (dataFile.compare(0, 4, "LIST") == 0)
      {
        // "LIST [dimensions of a file]", then a name a line; a count of 0, or more than the
        // image's, means files of one dimension fewer than the image.
        const std::vector<std::string> words = MetaIOWords(dataFile);
        for (const std::string &word : words)
          RefuseLongMetaIOWord(dataFile, word);
        int fileDimensions = dimensions - 1;
        if (words.size() > 1)
        {
          const double given = std::strtod(words[1].c_str(), nullptr);
          if (!(given > std::numeric_limits<int>::min() - 1.0 && given < std::numeric_limits<int>::max() + 1.0))
            throw CheckFailure() << "the data file list \"" << dataFile << "\" gives its files " << words[1] << " dimensions";
          const int count = static_cast<int>(given);
          // MetaIO reads the sizes of a negative count from before its tables, and no voxels
          // from files of all the image's dimensions.
          if (count < 0)
            throw CheckFailure() << "the data file list \"" << dataFile << "\" gives its files " << count << " dimensions";
          if (count == dimensions)
            throw CheckFailure() << "the data file list \"" << dataFile << "\" gives its files all " << count
                                 << " dimensions of the image, of which MetaIO reads no voxels";
          if (count != 0 && count < dimensions)
            fileDimensions = count;
        }
        std::uint64_t files = 1;
        for (int i = std::max(fileDimensions, 0); i < dimensions; ++i)
          files = CheckedProduct(files, static_cast<std::uint64_t>(std::max(header.DimSize(i), 1)), "data files");
        if (files > static_cast<std::uint64_t>(MaximumDataFiles))
          throw CheckFailure() << "the data file list \"" << dataFile << "\" names " << files << " files, more than the " << MaximumDataFiles
                               << " data files a header may name";
        // MetaIO reads a name from each of the next lines that ends in "\n", as many as there are
        // files; an empty one stops it with a crash.
        std::string line;
        for (std::uint64_t i = 0; i < files; ++i)
        {
          std::getline(stream, line);
          if (stream.eof())
            break;
          if (line.empty())
            throw CheckFailure() << "the data file list holds an empty line where MetaIO reads the name of file " << i + 1 << " of " << files;
          addFile(MetaIODataFilePath(path, MetaIOListName(line)), bytes / files);
          line.clear();
        }
        // The names it leaves unread must be regular files too.
        if (!Trimmed(line).empty())
          addFile(DataFilePath(path, Trimmed(line)), 0);
        for (; std::getline(stream, line);)
          if (!Trimmed(line).empty())
            addFile(DataFilePath(path, Trimmed(line)), 0);
      }
      else if (dataFile.find('%') != std::string::npos)
      {
        // "<pattern> [<first> [<last> [<step>]]]", where the pattern is every word before the last
        // three numbers: by default the numbers 1 to the count of slices, or as many from <first>;
        // with <first> and <last> alone the step spreads them over the slices. MetaIO counts in
        // ints, upwards only, and reads no more files than slices.
        const std::vector<std::string> words = MetaIOWords(dataFile);
        for (const std::string &word : words)
          RefuseLongMetaIOWord(dataFile, word);
        const long long slices = std::max(header.DimSize(dimensions - 1), 1);
        const auto number = [&dataFile](const std::string &word) {
          long long value = 0;
          if (!ReadWholeNumber(word, value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            throw CheckFailure() << "the data file pattern \"" << dataFile << "\" has no valid numbers";
          return value;
        };
        std::string pattern = words[0];
        long long first = 1, last = slices, step = 1;
        if (words.size() >= 4)
        {
          for (std::size_t i = 1; i + 3 < words.size(); ++i)
            pattern += " " + words[i];
          first = number(words[words.size() - 3]);
          last = number(words[words.size() - 2]);
          step = number(words[words.size() - 1]);
        }
        else if (words.size() == 3)
        {
          first = number(words[1]);
          last = number(words[2]);
          step = (last - first) / slices;
        }
        else if (words.size() == 2)
        {
          first = number(words[1]);
          last = first + slices - 1;
        }
        RefuseLongMetaIOWord(dataFile, pattern);
        const std::vector<std::string> names = NumberedNames(pattern, first, last, step);
        if (names.empty())
          throw CheckFailure() << "the data file pattern \"" << pattern << "\" numbers no file (from " << first << " to " << last
                               << " in steps of " << step << ")";
        if (step < 0)
          throw CheckFailure() << "the data file pattern \"" << pattern << "\" numbers files from " << first << " down to " << last
                               << ", which MetaIO cannot walk (it counts upwards only)";
        const long long read = std::min<long long>((last - first) / step + 1, slices);
        // MetaIO adds the step to an int until it passes the last number; past the largest int it
        // wraps around and does not end.
        if (last - first > std::numeric_limits<int>::max() || first + read * step > std::numeric_limits<int>::max())
          throw CheckFailure() << "the data file pattern \"" << pattern << "\" numbers files from " << first << " to " << last << " in steps of "
                               << step << ", which MetaIO counts without end";
        for (std::size_t i = 0; i < names.size(); ++i)
          addFile(MetaIODataFilePath(path, names[i]), static_cast<long long>(i) < read ? bytes / static_cast<std::uint64_t>(slices) : 0);
      }
      else
      {
        const fs::path file = MetaIODataFilePath(path, dataFile);
        // Where MetaIO cannot open the file, it opens the name with ".gz" added.
        RefuseSpecialFile(file.string() + ".gz", "the data file");
        addFile(file, bytes);
      }
      if (regions.empty())
        throw CheckFailure() << "the header names no data file";

      if (!header.CompressedData())
      {
        std::uint64_t available = 0;
        for (DataRegion &region : regions)
        {
          // A positive header size skips that many bytes of a data file; -1 puts the voxels at its end.
          if (headerSize > 0)
            region.length -= std::min<std::uint64_t>(region.length, static_cast<std::uint64_t>(headerSize));
          available += std::min(region.length, region.wanted);
        }
        RefuseShortData(available, bytes);
        return;
      }
      // One compressed stream per data file MetaIO reads; a stored size given in the header is
      // what MetaIO reads (and allocates) from each, and must lie in it.
      if (header.CompressedBytes() < 0)
        throw CheckFailure() << "the header declares " << header.CompressedBytes() << " bytes of compressed voxels";
      std::uint64_t stored = 0;
      for (DataRegion &region : regions)
      {
        if (region.wanted == 0)
          continue;
        if (header.CompressedBytes() > 0)
        {
          if (static_cast<std::uint64_t>(header.CompressedBytes()) > region.length)
            throw CheckFailure() << "the header declares " << header.CompressedBytes() << " bytes of compressed voxels, the file holds "
                                 << region.length << " (the file is cut short or its header is wrong)";
          region.length = static_cast<std::uint64_t>(header.CompressedBytes());
        }
        stored += region.length;
      }
      RefuseBeyondCompressionBound(stored, bytes);
      std::uint64_t decoded = 0;
      for (const DataRegion &region : regions)
        if (region.wanted > 0)
          decoded += std::min(InflatedBytes(region.file, region.offset, region.length), region.wanted);
      RefuseShortData(decoded, bytes);
    }

    void CheckNrrdData(itk::ImageIOBase &, const std::string &path, std::uint64_t bytes)
    {
      // NrrdIO finds short data itself; here the header's claim is held against the stored bytes
      // before the voxels are allocated, and data files must be files other than the header.
      std::unique_ptr<Nrrd, Nrrd *(*)(Nrrd *)> nrrd(nrrdNew(), nrrdNuke);
      std::unique_ptr<NrrdIoState, NrrdIoState *(*)(NrrdIoState *)> io(nrrdIoStateNew(), nrrdIoStateNix);
      nrrdIoStateSet(io.get(), nrrdIoStateSkipData, AIR_TRUE);
      if (nrrdLoad(nrrd.get(), path.c_str(), io.get()) != 0)
      {
        std::unique_ptr<char, void (*)(void *)> message(biffGetDone(NRRD), std::free);
        throw CheckFailure() << "the NRRD header cannot be read: " << (message ? message.get() : "");
      }
      std::vector<fs::path> files;
      const std::string folder = io->path != nullptr ? io->path : fs::path(path).parent_path().string();
      const auto relative = [&](const std::string &name) { return fs::path(name).is_absolute() ? fs::path(name) : fs::path(folder) / name; };
      if (io->dataFNFormat != nullptr)
        for (const std::string &name : NumberedNames(io->dataFNFormat, io->dataFNMin, io->dataFNMax, io->dataFNStep))
          files.push_back(relative(name));
      else
        for (unsigned int i = 0; io->dataFNArr != nullptr && i < io->dataFNArr->len; ++i)
          files.push_back(relative(io->dataFN[i]));
      std::uint64_t stored = 0;
      if (files.empty())
        stored = RegularFileSize(path, "the file");
      for (const fs::path &file : files)
        stored += DataFileSize(path, file);

      if (io->encoding != nullptr && io->encoding->isCompression)
        RefuseBeyondCompressionBound(stored, bytes);
      else if (io->encoding != nullptr && std::string(io->encoding->name) != "raw")
        RefuseShortData(CheckedProduct(stored, nrrdElementSize(nrrd.get()), "bytes"), bytes); // text: a digit a value at least
      else
        RefuseShortData(stored, bytes);
    }

    namespace
    {
      /** The lines of a Stimulate header (".spr"), text throughout, as ITK's reader reads them:
       *  a "\r" before a "\n" stays in the line. */
      std::vector<std::string> StimulateHeaderLines(const std::string &path)
      {
        std::vector<std::string> lines;
        ForEachHeaderLine(path, LineEnds::Newline, [&lines](const std::string &line) {
          lines.push_back(line);
          return true;
        });
        return lines;
      }

      /** A line as ITK's Stimulate reader parses it: a C string, which ends at its first NUL. */
      std::string StimulateLineText(const std::string &line)
      {
        return line.substr(0, line.find('\0'));
      }

      /** The keys ITK's Stimulate reader looks for in a line, in the order it tries them: it reads
       *  a line for the first key the line holds anywhere, and for no other. */
      constexpr const char *StimulateKeys[] = {"numDim",      "dim",        "origin", "extent",          "fov",
                                               "interval",    "dataType",   "displayRange", "fidName", "sdtOrient",
                                               "dsplyThres",  "endian",     "mapParmFileName", "mapTypeName",
                                               "stimFileName:", "mapConf",  "periodStr"};

      /** The key ITK's Stimulate reader reads `line` for; empty when it holds none. */
      std::string StimulateLineKey(const std::string &line)
      {
        for (const char *key : StimulateKeys)
          if (line.find(key) != std::string::npos)
            return key;
        return "";
      }

      /** The data files ITK's Stimulate reader may read, the one it reads first: the name of the
       *  last line it reads for "stimFileName:" (what follows it and its blanks, to the end of the
       *  line, blanks and a "\r" there kept), beside the header when the name has no folder (after
       *  a "/" even where the header's name has none, as ITK joins them); else the header's name
       *  with ".sdt" added where that opens, and with its extension made ".sdt" where not. */
      std::vector<fs::path> StimulateDataFiles(const std::string &path)
      {
        std::string named;
        bool hasName = false;
        for (const std::string &rawLine : StimulateHeaderLines(path))
        {
          const std::string line = StimulateLineText(rawLine);
          if (StimulateLineKey(line) != "stimFileName:")
            continue;
          std::size_t start = line.find("stimFileName:") + std::string("stimFileName:").size();
          while (start < line.size() && line[start] == ' ')
            ++start;
          named = line.substr(start);
          hasName = true;
        }
        if (hasName)
        {
          // ITK takes "\\" for a folder separator as well, and "~" alone for the home folder.
          if (named.find_first_of("/\\") != std::string::npos || named == "~")
            return {fs::path(named)};
          std::string folder = path;
          std::replace(folder.begin(), folder.end(), '\\', '/');
          const auto slash = folder.rfind('/');
          folder = slash == std::string::npos ? "" : slash == 0 ? "/" : folder.substr(0, slash);
          return {fs::path(folder + "/" + named)};
        }
        const fs::path added(path + ".sdt"), replaced = fs::path(path).replace_extension(".sdt");
        std::error_code error;
        if (fs::exists(added, error))
          return {added, replaced};
        return {replaced, added};
      }
    } // namespace

    namespace
    {
      /** How many numbers ITK's reader scans after a line's first word ("%*s %d %d %d %d", or %f
       *  for real numbers): up to four, stopping at the first that does not convert. */
      std::size_t ScannedNumbers(const std::string &line, bool whole)
      {
        const char *p = line.c_str();
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
          ++p;
        while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p)))
          ++p;
        std::size_t count = 0;
        for (; count < 4; ++count)
        {
          char *end = nullptr;
          if (whole)
            static_cast<void>(std::strtol(p, &end, 10));
          else
            static_cast<void>(std::strtod(p, &end));
          if (end == p)
            break;
          p = end;
        }
        return count;
      }
    } // namespace

    void CheckStimulateHeaderText(const std::string &path)
    {
      // ITK's reader reads lines of at most 254 characters (a longer one stops its reading, which
      // then does not end), reads each field's value after the line's ":" (a line without one is
      // read from address 1), and takes the count of dimensions from any line that holds
      // "numDim", sizing its tables by its square.
      if (RegularFileSize(path, "the file") > MaximumHeaderBytes)
        throw CheckFailure() << "the Stimulate header holds more than " << MaximumHeaderBytes << " bytes";
      // ITK's reader also scans the sizes, origin, field of view and spacing from a line that
      // holds their key anywhere (a data file's path too) and no key it tries before, each value
      // into its own place: a place that no line fills keeps whatever its variable held, which may
      // differ from one read of the header to the next. So the lines read for a key must fill a
      // place for every dimension; the sizes and the count of dimensions have no default at all.
      struct ScannedKey
      {
        const char *key;
        bool whole;
        bool needed;
        bool seen = false;
        std::size_t filled = 0;
      };
      ScannedKey keys[] = {{"dim", true, true}, {"origin", false, false}, {"fov", false, false}, {"interval", false, false}};
      long long dimensions = 0;
      for (const std::string &rawLine : StimulateHeaderLines(path))
      {
        const std::size_t length = rawLine.size() - (!rawLine.empty() && rawLine.back() == '\r' ? 1 : 0);
        if (length >= 254)
          throw CheckFailure() << "the Stimulate header holds a line of " << length << " characters (at most 253)";
        // Its fields are read from the line as a C string: a NUL ends them (a count of dimensions
        // after one is not read, and the count is then whatever its variable held).
        const std::string line = StimulateLineText(rawLine);
        if (!Trimmed(line).empty() && line.find(':') == std::string::npos)
          throw CheckFailure() << "the Stimulate header holds a line without \":\": \"" << line.substr(0, std::min(line.size(), length)) << "\"";
        const std::string lineKey = StimulateLineKey(line);
        for (ScannedKey &key : keys)
          if (lineKey == key.key)
          {
            key.seen = true;
            key.filled = std::max(key.filled, ScannedNumbers(line, key.whole));
          }
        if (lineKey != "numDim")
          continue;
        const std::vector<std::string> words = Words(line);
        if (words.size() < 2 || !LeadingWholeNumber(words[1], dimensions) || dimensions < 1 || dimensions > 4)
          throw CheckFailure() << "the Stimulate header gives " << (words.size() < 2 ? std::string("no number of") : words[1])
                               << " dimensions (1 to 4)";
      }
      if (dimensions == 0)
        throw CheckFailure() << "the Stimulate header gives no number of dimensions (1 to 4)";
      for (const ScannedKey &key : keys)
        if ((key.seen || key.needed) && static_cast<long long>(key.filled) < dimensions)
          throw CheckFailure() << "the Stimulate header gives " << key.filled << " values of \"" << key.key << "\" for its "
                               << dimensions << " dimensions";
    }

    void CheckStimulateData(itk::ImageIOBase &, const std::string &path, std::uint64_t bytes)
    {
      // ITK's reader may open the other name it would try as well (where the first does not open).
      const std::vector<fs::path> files = StimulateDataFiles(path);
      for (std::size_t i = 1; i < files.size(); ++i)
        RefuseSpecialFile(files[i], "the data file");
      RefuseShortData(DataFileSize(path, files[0]), bytes);
    }

    namespace
    {
      /** The first `count` bytes of a file (fewer when it is shorter). */
      std::string FirstBytes(const std::string &path, std::size_t count)
      {
        std::string bytes(count, '\0');
        RegularFileStream file(path);
        file.read(&bytes[0], static_cast<std::streamsize>(count));
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
        return bytes;
      }

      std::int64_t SignedField(const std::string &bytes, std::size_t at, std::size_t size, bool littleEndian)
      {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
          value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + (littleEndian ? i : size - 1 - i)])) << (8 * i);
        const std::uint64_t sign = std::uint64_t(1) << (8 * size - 1);
        return static_cast<std::int64_t>((value ^ sign) - sign);
      }
    } // namespace

    void CheckBioRadHeader(const std::string &path)
    {
      // A header of 76 bytes (little-endian): sizes at 0, 2 and 4, the notes flag at 10, the
      // byte format at 14; then the voxels, then notes of 96 bytes, each saying at its byte 2
      // whether another follows. ITK's reader reads notes as long as they say so, also past the
      // end of the file, where its reads fail and the last note is read again without end.
      constexpr std::uint64_t headerBytes = 76, noteBytes = 96;
      const std::uint64_t fileBytes = RegularFileSize(path, "the file");
      const std::string header = FirstBytes(path, headerBytes);
      if (header.size() < headerBytes)
        throw CheckFailure() << "the BioRad header is cut short (" << header.size() << " of its 76 bytes)";
      const std::int64_t nx = SignedField(header, 0, 2, true), ny = SignedField(header, 2, 2, true), npic = SignedField(header, 4, 2, true);
      if (nx < 1 || ny < 1 || npic < 1)
        throw CheckFailure() << "the BioRad header gives the sizes " << nx << " x " << ny << " x " << npic;
      const std::uint64_t voxelBytes = SignedField(header, 14, 2, true) == 1 ? 1 : 2;
      std::uint64_t offset = headerBytes + static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny) * static_cast<std::uint64_t>(npic) * voxelBytes;
      bool notes = SignedField(header, 10, 4, true) != 0;
      RegularFileStream file(path);
      while (notes)
      {
        if (offset > fileBytes || fileBytes - offset < noteBytes)
          throw CheckFailure() << "the BioRad notes run past the end of the file";
        std::string note(noteBytes, '\0');
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(&note[0], static_cast<std::streamsize>(noteBytes));
        notes = SignedField(note, 2, 4, true) != 0;
        offset += noteBytes;
      }
    }

    namespace
    {
      /** MRC's header, before its extended header and the voxels. */
      constexpr std::uint64_t MrcHeaderBytes = 1024;

      /** The bytes of an MRC file's extended header as its header gives them: at byte 92, in the
       *  byte order for which the mode (at byte 12) is one of MRC's; empty when the mode is none in
       *  either order (ITK's reader refuses the file). */
      std::optional<std::int64_t> MrcExtendedHeaderBytes(const std::string &path)
      {
        const std::string header = FirstBytes(path, MrcHeaderBytes);
        if (header.size() < MrcHeaderBytes)
          throw CheckFailure() << "the MRC header is cut short (" << header.size() << " of its " << MrcHeaderBytes << " bytes)";
        const auto isMode = [](std::int64_t mode) { return (mode >= 0 && mode <= 4) || mode == 6 || mode == 16; };
        const bool little = isMode(SignedField(header, 12, 4, true));
        if (!little && !isMode(SignedField(header, 12, 4, false)))
          return std::nullopt;
        return SignedField(header, 92, 4, little);
      }
    } // namespace

    void CheckMrcHeader(const std::string &path)
    {
      // ITK's reader allocates the extended header's bytes as the header gives them, also a
      // negative count.
      const std::uint64_t fileBytes = RegularFileSize(path, "the file");
      const std::optional<std::int64_t> extendedBytes = MrcExtendedHeaderBytes(path);
      if (extendedBytes && (*extendedBytes < 0 || static_cast<std::uint64_t>(*extendedBytes) > fileBytes - MrcHeaderBytes))
        throw CheckFailure() << "the MRC header gives an extended header of " << *extendedBytes << " bytes in a file of " << fileBytes;
    }

    void CheckVtkImageHeaderText(const std::string &path)
    {
      // After the version, title, encoding and data set lines, ITK's reader takes lines (any case)
      // until one holds a key of an attribute: a line that holds "dimensions", "spacing",
      // "aspect_ratio" or "origin" is one of those fields, one that holds "color_scalars" is read
      // for numbers; on one that holds "scalars", "vectors" or "tensors" it scans the third word,
      // the data type, into a buffer of 256 characters.
      constexpr std::size_t longestType = 255;
      std::size_t number = 0;
      ForEachHeaderLine(path, LineEnds::Newline, [&](const std::string &line) {
        if (++number <= 4)
          return true;
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto holds = [&lower](const char *key) { return lower.find(key) != std::string::npos; };
        if (holds("dimensions") || holds("spacing") || holds("aspect_ratio") || holds("origin"))
          return true;
        if (holds("color_scalars"))
          return false;
        if (!holds("scalars") && !holds("vectors") && !holds("tensors"))
          return true;
        const std::vector<std::string> words = Words(line);
        if (words.size() > 2 && words[2].size() > longestType)
          throw CheckFailure() << "line " << number << " of the VTK header gives a data type of " << words[2].size()
                               << " characters (at most " << longestType << ")";
        return false;
      });
    }

    void CheckVoxelsAfter(const std::string &path, std::uint64_t offset, std::uint64_t bytes)
    {
      const std::uint64_t size = RegularFileSize(path, "the file");
      RefuseShortData(size > offset ? size - offset : 0, bytes);
    }

    void CheckMrcData(itk::ImageIOBase &, const std::string &path, std::uint64_t bytes)
    {
      // The voxels follow the header and its extended header, which the header pass has seen.
      const std::int64_t extendedBytes = MrcExtendedHeaderBytes(path).value_or(0);
      CheckVoxelsAfter(path, MrcHeaderBytes + static_cast<std::uint64_t>(std::max<std::int64_t>(extendedBytes, 0)), bytes);
    }

    void CheckGiplData(itk::ImageIOBase &, const std::string &path, std::uint64_t bytes)
    {
      // The voxels follow a header of 256 bytes; ITK's reader takes a file whose name ends in
      // ".gz" through zlib (which reads a file that is not gzip data as it stands).
      constexpr std::uint64_t headerBytes = 256;
      if (path.size() < 3 || path.compare(path.size() - 3, 3, ".gz") != 0)
      {
        CheckVoxelsAfter(path, headerBytes, bytes);
        return;
      }
      RefuseBeyondCompressionBound(RegularFileSize(path, "the file"), bytes);
      const std::uint64_t decoded = GzipFileBytes(path);
      RefuseShortData(decoded > headerBytes ? decoded - headerBytes : 0, bytes);
    }

    void CheckCompressedBound(itk::ImageIOBase &, const std::string &path, std::uint64_t bytes)
    {
      RefuseBeyondCompressionBound(RegularFileSize(path, "the file"), bytes);
    }
  } // namespace imagefilechecks
} // namespace vexo
