/*
 * Refuses a legacy VTK polydata file whose declared counts or cell blocks do not agree with its
 * bytes, by parsing it once from front to back. CheckLegacyPolyDataFile builds a Walker, whose
 * Header has to run before Body because it sets the encoding and the major version on which the
 * later steps branch. Body then hands each section to Cells, Field, Attributes or Array, and these
 * share one stream position, so each must leave the stream exactly where the next section's
 * keyword can be read. Counts pass through Fits, which compares them with the bytes left. A
 * refusal is an exception thrown at the first mismatch, and a normal return means that the walk
 * reached the end of the file.
 */
#include "vexolegacyvtkfilecheck.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "vexoexception.h"
#include "vexoregularfile.h"

namespace vexo
{
  namespace detail
  {
    namespace
    {
      // VTK reads a word into 256 characters; a longer one would be read as two.
      constexpr std::size_t LongestWord = 255;

      std::string Lower(std::string text)
      {
        // The lambda takes an unsigned char because std::tolower is undefined for negative values,
        // which a plain char above 127 can be.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
      }

      /** VTK compares a keyword by its first characters only ("pointsX" is "points"). */
      bool Is(const std::string &lowerWord, const char *keyword)
      {
        // A word shorter than the keyword does not match. Where one keyword begins with another,
        // as "tensors6" does with "tensors", the caller has to test the longer one first.
        return lowerWord.compare(0, std::char_traits<char>::length(keyword), keyword) == 0;
      }

      /** Bytes of one value of a legacy data type in a binary file; 0 for bits, which are packed. */
      std::uint64_t BinaryValueBytes(const std::string &type)
      {
        // Only this type is matched by its beginning; the others must match in full. The 0 tells
        // Array to count eight values to a byte.
        if (Is(type, "bit"))
          return 0;
        if (type == "char" || type == "signed_char" || type == "unsigned_char")
          return 1;
        if (type == "short" || type == "unsigned_short")
          return 2;
        // VTK writes identifiers as 32-bit integers.
        if (type == "int" || type == "unsigned_int" || type == "float" || type == "vtkidtype")
          return 4;
        if (type == "double" || type == "vtktypeint64" || type == "vtktypeuint64")
          return 8;
        vexoThrow() << "the data type \"" << type << "\" is not supported";
      }

      // Accepts a word only if the whole of it is a number: "12" passes, "12a" stops early and
      // fails, and a number beyond 64 bits fails through the error code. One leading plus is
      // stepped over because std::from_chars accepts a minus sign but no plus.
      bool IsInteger(const std::string &word)
      {
        long long value = 0;
        const char *begin = word.data() + (word[0] == '+' ? 1 : 0);
        const auto parsed = std::from_chars(begin, word.data() + word.size(), value);
        return parsed.ec == std::errc() && parsed.ptr == word.data() + word.size();
      }

      // Works like IsInteger, with one more condition: std::from_chars also parses "nan" and
      // "inf", which std::isfinite then turns down.
      bool IsFiniteNumber(const std::string &word)
      {
        double value = 0.0;
        const char *begin = word.data() + (word[0] == '+' ? 1 : 0);
        const auto parsed = std::from_chars(begin, word.data() + word.size(), value);
        return parsed.ec == std::errc() && parsed.ptr == word.data() + word.size() && std::isfinite(value);
      }

      /** Reads the legacy layout of one file with the operations VTK's reader uses on it. */
      class Walker
      {
      public:
        explicit Walker(const std::string &path) : m_File(path)
        {
          if (!m_File)
            vexoThrow() << "cannot open the file: it " << m_File.Problem();
          m_Size = m_File.Size();
        }

        /** Header lines; the data set type in lower case, empty for no legacy VTK file. */
        std::string Header()
        {
          std::string line;
          // The 22 characters compared are the length of the signature text, and the version
          // number is read from right behind them.
          if (!std::getline(m_File, line) || line.compare(0, 22, "# vtk DataFile Version") != 0)
            return std::string();
          // Both numbers are needed for the version to count: "5.1" gives 5, while a lone "5"
          // falls back to 3 and so to the old cell layout.
          int major = 0, minor = 0;
          // Without a readable version VTK takes 3.0.
          m_MajorVersion = std::sscanf(line.c_str() + 22, "%d.%d", &major, &minor) == 2 ? major : 3;
          // The title is free text and may hold spaces, so it is taken as a line; word by word it
          // would be mistaken for the encoding keyword.
          if (!std::getline(m_File, line)) // the title
            return std::string();
          std::string word;
          if (!this->NextWord(word))
            return std::string();
          word = Lower(word);
          if (Is(word, "ascii"))
            m_Binary = false;
          else if (Is(word, "binary"))
            m_Binary = true;
          else
            return std::string();
          // The conditions run in order: the first word must be the keyword, and the second call
          // then overwrites it with the data set type that is returned.
          if (!this->NextWord(word) || !Is(Lower(word), "dataset") || !this->NextWord(word))
            return std::string();
          return Lower(word);
        }

        // Expects Header to have returned a type, so that the stream stands behind it. Running out
        // of words between two sections is the normal end; running out inside one throws.
        void Body()
        {
          std::string word;
          while (this->NextWord(word))
          {
            word = Lower(word);
            if (Is(word, "field"))
              this->Field();
            else if (Is(word, "points"))
            {
              // The count stands before the type in the file, so it is read into a variable first.
              // Each point has three coordinates.
              const std::uint64_t points = this->Count("points");
              this->Array(this->Word("the type of the points"), points, 3, "points");
            }
            else if (Is(word, "vertices") || Is(word, "lines") || Is(word, "polygons") || Is(word, "triangle_strips"))
              this->Cells(word);
            else if (Is(word, "point_data") || Is(word, "cell_data"))
            {
              // Attributes reads to the end of the file, so nothing is left for this loop.
              this->Attributes(this->Count(word));
              return;
            }
            else
              vexoThrow() << "the section \"" << word << "\" is not known";
          }
        }

      private:
        /** The next word as VTK's reader takes it; false at the end of the file. */
        bool NextWord(std::string &word)
        {
          // Extraction skips spaces and line breaks alike, so line ends matter only where the walk
          // calls SkipLine or reads whole lines.
          if (!(m_File >> word))
            return false;
          if (word.size() > LongestWord)
            vexoThrow() << "a word is longer than " << LongestWord << " characters";
          return true;
        }

        // Used for words that the layout requires: the end of the file is an error here, while
        // NextWord leaves that decision to its caller.
        std::string Word(const std::string &what)
        {
          std::string word;
          if (!this->NextWord(word))
            vexoThrow() << "the file ends before " << what;
          return word;
        }

        /** A count the file declares: a decimal integer from 0 up. */
        std::uint64_t Count(const std::string &what)
        {
          const std::string word = this->Word("the count of " + what);
          std::uint64_t value = 0;
          const char *end = word.data() + word.size();
          // Parsing into an unsigned type refuses "-1" as well as numbers beyond 64 bits, so
          // neither can wrap into a different count.
          const auto parsed = std::from_chars(word.data() + (word[0] == '+' ? 1 : 0), end, value);
          if (parsed.ec != std::errc() || parsed.ptr != end)
            vexoThrow() << "the count of " << what << " \"" << word << "\" is no integer from 0 up";
          return value;
        }

        std::uint64_t Remaining()
        {
          // A failed stream reports -1. That counts as nothing left, so Fits then refuses any
          // count above 0.
          const std::streamoff at = m_File.tellg();
          return at < 0 || static_cast<std::uint64_t>(at) > m_Size ? 0 : m_Size - static_cast<std::uint64_t>(at);
        }

        /** `count` values of `bytes` bytes each (at least one byte each in a text file) must fit into
         *  the rest of the file. */
        void Fits(std::uint64_t count, std::uint64_t bytes, const std::string &what)
        {
          const std::uint64_t remaining = this->Remaining();
          // Dividing the remaining bytes avoids the overflow that count * each could cause. With
          // 100 bytes left and 4-byte binary values, 25 values pass and 26 are refused; in a text
          // file the limit is 100. The minimum of 1 keeps the divisor from being 0.
          const std::uint64_t each = m_Binary ? std::max<std::uint64_t>(bytes, 1) : 1;
          if (count > remaining / each)
            vexoThrow() << "the file declares " << count << " values of " << what << ", more than its remaining " << remaining
                        << " bytes can hold";
        }

        std::uint64_t Product(std::uint64_t a, std::uint64_t b, const std::string &what)
        {
          // Tests by division before multiplying, since an unsigned product would wrap silently to
          // a small number that passes Fits. The test for 0 protects the division.
          if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
            vexoThrow() << "the count of " << what << " is too large";
          return a * b;
        }

        /** Skips the values of one array, then its metadata, as VTK reads them. */
        void Array(const std::string &typeWord, std::uint64_t tuples, std::uint64_t components, const std::string &what)
        {
          const std::string type = Lower(typeWord);
          const std::uint64_t values = this->Product(tuples, components, what);
          if (!m_Binary)
          {
            const std::uint64_t each = BinaryValueBytes(type); // refuses the types the walk does not know
            // Apart from float and double, each accepted type must hold whole numbers in a text
            // file, the character types included.
            const bool integers = each == 0 || (type != "float" && type != "double");
            // Comes before the loop so that an impossible count is refused at once instead of
            // after reading the rest of the file.
            this->Fits(values, 1, what);
            // VTK's reader fails on a value it cannot read, with warnings of its own on standard
            // error; such a file is refused here before.
            std::string word;
            for (std::uint64_t k = 0; k < values; ++k)
            {
              if (!this->NextWord(word))
                vexoThrow() << "the file ends inside the values of " << what;
              if (!(integers ? IsInteger(word) : IsFiniteNumber(word)))
                vexoThrow() << "the values of " << what << " hold \"" << word << "\", which is no " << (integers ? "integer" : "finite number");
            }
          }
          else
          {
            const std::uint64_t each = BinaryValueBytes(type);
            // Bits are rounded up to whole bytes: 12 values take 12 / 8 = 1 byte plus one for the
            // remaining 4, so 2. Other types multiply, so 12 values of 8 bytes take 96.
            const std::uint64_t bytes = each == 0 ? values / 8 + (values % 8 != 0 ? 1 : 0) : this->Product(values, each, what);
            // The binary values start right after the line end that follows the type word, so that
            // line has to be consumed before the remaining bytes are measured.
            this->SkipLine();
            // The amount is already in bytes, hence the size of 1. This must precede the seek,
            // because seeking a file stream beyond its end need not fail.
            this->Fits(bytes, 1, what);
            m_File.seekg(static_cast<std::streamoff>(bytes), std::ios::cur);
            if (!m_File)
              vexoThrow() << "the file ends inside the values of " << what;
          }
          this->Metadata();
        }

        /** The rest of the current line. */
        void SkipLine()
        {
          std::string rest;
          std::getline(m_File, rest);
        }

        /** A metadata block after an array: lines up to an empty one. */
        void Metadata()
        {
          // Finishes the line on which the values ended, so that the next line read is a whole
          // one.
          this->SkipLine();
          if (!m_File)
          {
            // The file may end right after an array. Clearing the state lets the caller's next
            // read find the end by itself.
            m_File.clear();
            return;
          }
          // The next line may already be the following section's keyword, so its position is kept
          // to go back to when it is no metadata block.
          const std::streampos next = m_File.tellg();
          std::string line;
          if (!std::getline(m_File, line) || !Is(Lower(line), "metadata"))
          {
            // The state is cleared first because a seek on a failed stream does nothing.
            m_File.clear();
            m_File.seekg(next);
            return;
          }
          while (std::getline(m_File, line) && !line.empty())
          {
            // An information entry's values: "DATA <count> <values>".
            if (Is(line, "DATA"))
            {
              std::uint64_t count = 0;
              const char *begin = line.c_str() + 4;
              while (*begin == ' ' || *begin == '\t')
                ++begin;
              const char *end = line.c_str() + line.size();
              const auto parsed = std::from_chars(begin, end, count);
              // Each value takes at least one character, so a count above the line's length cannot
              // be true: "DATA 3 1 2 3" has 12 characters and passes, "DATA 900 1 2 3" has 14 and
              // is refused.
              if (parsed.ec == std::errc() && count > line.size())
                vexoThrow() << "the metadata declare " << count << " values on a line of " << line.size() << " characters";
            }
          }
          // The block may also end with the file, which leaves the stream failed; later reads need
          // it usable.
          m_File.clear();
        }

        void Cells(const std::string &kind)
        {
          // From major version 5 on, a cell section is two arrays, offsets and connectivity, each
          // with its own type word. Before that it is one block of integers without a type.
          if (m_MajorVersion >= 5)
          {
            const std::uint64_t offsets = this->Count(kind);
            const std::uint64_t connectivity = this->Count(kind);
            // The types are not known yet, so one byte per value is assumed here; Array checks
            // again with the real size.
            this->Fits(offsets, 1, kind);
            this->Fits(connectivity, 1, kind);
            // With no offsets, no array is expected to follow, and the next word is read as a new
            // section.
            if (offsets < 1)
              return;
            if (Lower(this->Word("the offsets of " + kind)) != "offsets")
              vexoThrow() << "the offsets of " << kind << " are missing";
            this->Array(this->Word("the type of the offsets"), offsets, 1, kind);
            if (Lower(this->Word("the connectivity of " + kind)) != "connectivity")
              vexoThrow() << "the connectivity of " << kind << " is missing";
            this->Array(this->Word("the type of the connectivity"), connectivity, 1, kind);
            return;
          }
          // The old layout: <cells> <size>, then size integers, each cell its point count and points.
          const std::uint64_t cells = this->Count(kind);
          const std::uint64_t size = this->Count(kind);
          // Each cell takes at least the integer that holds its point count, so there cannot be
          // more cells than integers.
          if (cells > size)
            vexoThrow() << "the file declares " << cells << " " << kind << " in " << size << " integers";
          if (m_Binary)
            this->SkipLine();
          this->Fits(size, 4, kind);
          std::uint64_t cellsSeen = 0;
          // Index in the block at which the next point count stands. For 2 cells in 7 integers, "3
          // 0 1 2 2 3 4", it goes from 0 to 4 to 7, which is the block's size.
          std::uint64_t nextCount = 0;
          for (std::uint64_t k = 0; k < size; ++k)
          {
            std::int64_t value = 0;
            if (m_Binary)
            {
              unsigned char bytes[4];
              if (!m_File.read(reinterpret_cast<char *>(bytes), 4))
                vexoThrow() << "the file ends inside the " << kind;
              // The bytes are stored with the highest first: 00 00 01 02 gives 258. Going through
              // a 32-bit signed integer keeps the sign, so FF FF FF FF becomes -1 and not
              // 4294967295.
              value = static_cast<std::int32_t>(std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3]);
            }
            else
            {
              const std::string word = this->Word("the end of the " + kind);
              const auto parsed = std::from_chars(word.data(), word.data() + word.size(), value);
              if (parsed.ec != std::errc() || parsed.ptr != word.data() + word.size())
                vexoThrow() << "the " << kind << " hold \"" << word << "\", which is no integer";
            }
            if (k == nextCount)
            {
              // After the count itself, size - k - 1 integers are left for its points. In a block
              // of 7, a count at index 4 may be 2 at most. This also keeps nextCount from passing
              // size.
              if (value < 0 || static_cast<std::uint64_t>(value) >= size - k)
                vexoThrow() << "a cell of the " << kind << " declares " << value << " points, more than its block holds";
              nextCount = k + 1 + static_cast<std::uint64_t>(value);
              ++cellsSeen;
            }
          }
          if (nextCount != size || cellsSeen != cells)
            vexoThrow() << "the " << kind << " do not fill their block of " << size << " integers with " << cells << " cells";
        }

        // Reached both between sections and among attributes. It stops after the last declared
        // array, so the caller's loop goes on with the next keyword.
        void Field()
        {
          this->Word("the name of a field");
          const std::uint64_t arrays = this->Count("field arrays");
          // Each array needs at least one byte for its name, which bounds the loop below.
          this->Fits(arrays, 1, "field arrays");
          for (std::uint64_t k = 0; k < arrays; ++k)
          {
            // This name stands alone, with no counts, type or values behind it, so the next word
            // is already the next array's name.
            if (this->Word("the name of a field array") == "NULL_ARRAY")
              continue;
            // The file gives components before tuples, while Array takes them the other way round.
            // Separate variables fix the reading order, which function arguments would not.
            const std::uint64_t components = this->Count("field array components");
            const std::uint64_t tuples = this->Count("field array tuples");
            this->Array(this->Word("the type of a field array"), tuples, components, "a field array");
          }
        }

        // Each attribute array is measured against the current tuple count, which a later point or
        // cell data keyword replaces. The loop ends only with the file or an exception.
        void Attributes(std::uint64_t tuples)
        {
          this->Fits(tuples, 1, "attribute tuples");
          std::string word;
          while (this->NextWord(word))
          {
            word = Lower(word);
            if (Is(word, "scalars"))
            {
              this->Word("the name of the scalars");
              const std::string type = this->Word("the type of the scalars");
              // The component count is optional: "float 3 LOOKUP_TABLE" has one and "float
              // LOOKUP_TABLE" has none, which means 1. This word is therefore either the number or
              // already the keyword.
              std::string key = Lower(this->Word("the lookup table of the scalars"));
              std::uint64_t components = 1;
              if (key != "lookup_table")
              {
                // A word that does not start with a number gives 0 and is refused below.
                int parsed = std::atoi(key.c_str());
                if (parsed < 1)
                  vexoThrow() << "the scalars have " << key << " components";
                components = static_cast<std::uint64_t>(parsed);
                key = Lower(this->Word("the lookup table of the scalars"));
              }
              if (key != "lookup_table")
                vexoThrow() << "the scalars name no lookup table";
              this->Word("the name of the lookup table");
              this->Array(type, tuples, components, "scalars");
            }
            else if (Is(word, "vectors") || Is(word, "normals") || Is(word, "tensors6") || Is(word, "tensors"))
            {
              // The longer keyword is tested first because "tensors6" also matches "tensors" and
              // would be given 9 components instead of 6.
              const std::uint64_t components = Is(word, "tensors6") ? 6 : Is(word, "tensors") ? 9 : 3;
              this->Word("the name of the " + word);
              this->Array(this->Word("the type of the " + word), tuples, components, word);
            }
            else if (Is(word, "texture_coordinates"))
            {
              this->Word("the name of the texture coordinates");
              const std::uint64_t dimension = this->Count("texture coordinate components");
              if (dimension < 1 || dimension > 3)
                vexoThrow() << "texture coordinates have " << dimension << " components";
              this->Array(this->Word("the type of the texture coordinates"), tuples, dimension, word);
            }
            else if (Is(word, "global_ids") || Is(word, "pedigree_ids") || Is(word, "edge_flags"))
            {
              this->Word("the name of the " + word);
              this->Array(this->Word("the type of the " + word), tuples, 1, word);
            }
            else if (Is(word, "color_scalars"))
            {
              this->Word("the name of the color scalars");
              const std::uint64_t components = this->Count("color components");
              // The file names no type for these values. The encoding decides it: bytes in a
              // binary file, floating-point numbers in a text file.
              this->Array(m_Binary ? "unsigned_char" : "float", tuples, components, word);
            }
            else if (Is(word, "lookup_table"))
            {
              this->Word("the name of the lookup table");
              // A lookup table has its own length, independent of the tuple count, with four
              // values for each colour.
              const std::uint64_t colours = this->Count("lookup table colours");
              this->Array(m_Binary ? "unsigned_char" : "float", colours, 4, word);
            }
            else if (Is(word, "field"))
              this->Field();
            else if (Is(word, "point_data") || Is(word, "cell_data"))
            {
              tuples = this->Count(word);
              this->Fits(tuples, 1, "attribute tuples");
            }
            else
              vexoThrow() << "the attribute section \"" << word << "\" is not known";
          }
        }

        RegularFileStream m_File;
        // Set once in the constructor; Remaining measures the stream position against it.
        std::uint64_t m_Size = 0;
        // Set by Header, and read wherever values are measured or skipped.
        bool m_Binary = false;
        int m_MajorVersion = 3;
      };
    } // namespace

    void CheckLegacyPolyDataFile(const std::string &path)
    {
      Walker walker(path);
      // This call also stores the encoding and version that Body depends on, so it cannot be moved
      // behind it.
      const std::string type = walker.Header();
      if (type.empty())
        vexoThrow() << "it is no legacy VTK file";
      if (!Is(type, "polydata"))
        vexoThrow() << "it holds a VTK data set of the type \"" << type << "\", not a surface (polydata)";
      walker.Body();
    }
  } // namespace detail
} // namespace vexo
