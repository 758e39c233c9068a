/*
 * Converts numbers, booleans and whole files to and from strings. Numbers go out through a string
 * stream, and text comes in through the C conversion functions or a stream, so text with no
 * leading number gives zero instead of an error. The isA checks are the place to find out whether
 * text really is a number. File reading reports its outcome as a result code, which
 * fileContentToStr turns into either a string or an exception.
 */
#include "orvconvert.h"

#include "orvexceptionmacros.h"
#include "orvfilecontent.h"

#include "vexoregularfile.h"

#include <cstdlib>
#include <new>
#include <sstream>

namespace orv
{
  namespace core
  {
    FileContentResult readFileContent(const std::string &path, std::string &content, std::string *notRegular)
    {
      vexo::RegularFileStream file(path);
      if (!file)
      {
        // notRegular is written only for a path refused as not regular; on other open failures it
        // keeps the caller's value.
        if (notRegular != nullptr && file.IsNotRegularFile())
          *notRegular = file.Problem();
        return FileContentResult::CannotOpen;
      }
      try
      {
        std::string buffer(static_cast<std::size_t>(file.Size()), '\0');
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // Only bad() counts as a failure. A file that yields fewer bytes than Size() announced
        // sets the fail and end flags, yet its bytes are kept and the buffer is cut to gcount().
        if (file.bad())
          return FileContentResult::ReadFailed;
        buffer.resize(static_cast<std::size_t>(file.gcount()));
        // The swap comes last, so the caller's content is unchanged on every failing path.
        content.swap(buffer);
      }
      catch (const std::bad_alloc &)
      {
        return FileContentResult::ReadFailed;
      }
      catch (const std::length_error &)
      {
        return FileContentResult::ReadFailed;
      }
      return FileContentResult::Read;
    }

    namespace convert
    {
      namespace
      {
        template <typename T>
        std::string Decimal(const T &value)
        {
          std::ostringstream stream;
          stream << value;
          return stream.str();
        }

        template <typename T>
        T Extract(const std::string &text)
        {
          std::istringstream stream(text);
          // Text without a number leaves zero as the result. An out-of-range number gives the
          // nearest limit of T, as the standard stream extraction defines.
          T value = 0;
          stream >> value;
          return value;
        }
      } // namespace

      std::string toStr(const int &value) { return Decimal(value); }
      std::string toStr(const unsigned int &value) { return Decimal(value); }
      std::string toStr(const long &value) { return Decimal(value); }
      std::string toStr(const unsigned long &value) { return Decimal(value); }

      std::string toStr(const double &value, int precision)
      {
        std::ostringstream stream;
        stream.precision(precision);
        // Without a fixed or scientific flag, precision counts significant digits, and showpoint
        // keeps the trailing zeros: 1.5 with precision 4 gives "1.500".
        stream.setf(std::ios_base::showpoint);
        stream << value;
        return stream.str();
      }

      std::string toStr(const float &value, int precision) { return toStr(static_cast<double>(value), precision); }

      std::string toStr(const bool &value) { return value ? "1" : "0"; }

      std::string toStr(const std::string &value) { return value; }

      // Whatever is not one of these four spellings is true, including empty text and "no".
      bool toBool(const std::string &text)
      {
        return !(text == "0" || text == "false" || text == "FALSE" || text == "False");
      }

      int toInt(const std::string &text)
      {
        // atoi's own reading, without its undefined result for out-of-range text.
        return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
      }

      double toDouble(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

      float toFloat(const std::string &text) { return Extract<float>(text); }
      long toLong(const std::string &text) { return Extract<long>(text); }
      unsigned int toUInt(const std::string &text) { return Extract<unsigned int>(text); }
      unsigned long toULong(const std::string &text) { return Extract<unsigned long>(text); }

      bool isADouble(const std::string &text)
      {
        if (text.empty())
          return false;
        char *end = nullptr;
        std::strtod(text.c_str(), &end);
        // The whole text must be consumed. "1.5 " fails on the trailing space, and the size
        // comparison rejects text with an embedded null character, where strtod stops early.
        return end != text.c_str() && *end == '\0' && end == text.c_str() + text.size();
      }

      // The round trip accepts only the canonical spelling: "7" passes, while "007", "+7" and "7 "
      // come back as "7" and fail.
      bool isAInt(const std::string &text) { return text == toStr(toInt(text)); }

      bool isALong(const std::string &text) { return text == toStr(toLong(text)); }

      std::string fileContentToStr(const std::string &path)
      {
        std::string content;
        // A file that cannot be opened gives an empty string, just like an empty file; only a
        // failed read throws.
        if (readFileContent(path, content) == FileContentResult::ReadFailed)
          orvExceptionStaticMacro(ExceptionObject, "Error while reading file content into buffer. File path:" << path);
        return content;
      }
    } // namespace convert
  } // namespace core
} // namespace orv
