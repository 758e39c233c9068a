#ifndef VEXOCOLLECTIONFILENAMES_H
#define VEXOCOLLECTIONFILENAMES_H

// Name and date parts of the image-series file names NAME?DATESUFFIX that the folder readers and
// writers share; not part of the library's interface.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vexo
{
  namespace detail
  {
    /** File names are compared with case ignored, as the folder listings sort them. */
    inline std::string LowerCase(std::string text)
    {
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return text;
    }

    /** The part of the file name before the separator and the date (8 digits, or 10 characters in
     *  the ten-character form); the whole name when it is too short. */
    inline std::string GetNameFromFile(const std::string &path, const std::string &suffix, bool tenCharacterDates)
    {
      const std::string fileName = std::filesystem::path(path).filename().string();
      const std::size_t tail = suffix.size() + (tenCharacterDates ? 11 : 9);
      return fileName.size() < tail ? fileName : fileName.substr(0, fileName.size() - tail);
    }

    /** The date before the suffix: YYYYMMDD written as YYYY-MM-DD, or the ten characters as they
     *  stand. Throws std::out_of_range when the name is too short for it. */
    inline std::string GetDateFromFile(const std::string &path, const std::string &suffix, bool tenCharacterDates)
    {
      const std::string fileName = std::filesystem::path(path).filename().string();
      const std::size_t length = tenCharacterDates ? 10 : 8;
      if (fileName.size() < suffix.size() + length)
        throw std::out_of_range("no date in the file name " + fileName);
      std::string date = fileName.substr(fileName.size() - suffix.size() - length, length);
      if (!tenCharacterDates)
        date.insert(6, "-").insert(4, "-");
      return date;
    }
  } // namespace detail
} // namespace vexo

#endif
