#ifndef CONFIGFILEREADER_H
#define CONFIGFILEREADER_H

// The INI-style configuration of VexoCLVoxelClassification and VexoCLMultiForestPrediction:
//
//   # a comment runs to the end of the line
//   [General]               a section; names are compared without regard to letter case
//   Run = 0                 a key and its value, both trimmed
//   {Modalities}            a list: every following line up to the next "[" or "{" line
//   F1
//
// Every file and text read adds to the same tables: a later value replaces an earlier one, and each
// list header opens the next list of its name (index 0, 1, ...). Every lookup of a single value
// echoes "Section::Key" and the value on standard output.

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <istream>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vexoregularfile.h"

class ConfigFileReader
{
public:
  /** Texts of the reader's errors. */
  static constexpr const char *MissingEntryText = "Entry doesn't exist ";
  static constexpr const char *UnreadableFileText = "Cannot read the configuration file ";
  static constexpr const char *NotAnIntegerText = "Not an integer: ";
  static constexpr const char *NotARealText = "Not a finite number: ";
  static constexpr const char *DefaultSuffix = " (default)";
  static constexpr const char *IntDefaultSuffix = "(default)";
  /** The characters Trim removes around lines, names and values. */
  static constexpr const char *Blanks = " \t\r\n";

  /** Reads the main configuration file; throws as ReadFile. */
  explicit ConfigFileReader(const std::string &path) { ReadFile(path); }

  /** Adds the file's entries and lists. Throws std::runtime_error naming the file when it cannot be
   *  opened or read (no regular file, a read error); the tables then hold what was read before. */
  void ReadFile(const std::string &path)
  {
    vexo::RegularFileStream file(path);
    if (!file)
      throw std::runtime_error(std::string(UnreadableFileText) + "\"" + path + "\": it " +
                               (file.IsNotRegularFile() ? file.Problem() : std::string("cannot be opened")));
    ReadStream(file);
    if (file.bad())
      throw std::runtime_error(std::string(UnreadableFileText) + "\"" + path + "\": reading it failed");
  }

  /** Adds the entries and lists of the text to its end. The section and the list a text opens end
   *  with it: every text starts in the empty section. */
  void ReadStream(std::istream &stream)
  {
    std::string section;
    std::string listId;
    bool inList = false;
    std::string line;
    while (std::getline(stream, line))
    {
      const std::size_t comment = line.find('#');
      if (comment != std::string::npos)
        line.erase(comment);
      line = Trim(line, Blanks);
      if (line.empty())
        continue;
      if (line[0] == '[')
      {
        section = Trim(line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1), Blanks);
        inList = false;
      }
      else if (line[0] == '{')
      {
        const std::string name = Trim(line.substr(1, line.find('}') == std::string::npos ? std::string::npos : line.find('}') - 1), Blanks);
        const int index = ListCount(name, 0);
        listId = ListName(name, index);
        m_ListCounts[Lower(name)] = index + 1;
        inList = true;
      }
      else if (inList)
        m_Lists[listId].push_back(line);
      else
      {
        const std::size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? line : Trim(line.substr(0, equals), Blanks);
        const std::string value = equals == std::string::npos ? line : Trim(line.substr(equals + 1), Blanks);
        m_Values[FullName(section, key)] = value;
      }
    }
  }

  /** The entry's text, echoed. Throws std::runtime_error "Entry doesn't exist Section::Key". */
  std::string Value(const std::string &section, const std::string &key) const
  {
    const auto entry = m_Values.find(FullName(section, key));
    if (entry == m_Values.end())
      throw std::runtime_error(MissingEntryText + section + "::" + key);
    Echo(section, key, entry->second, "");
    return entry->second;
  }

  /** The entry's text, or the default, which is then stored and echoed with " (default)". */
  std::string Value(const std::string &section, const std::string &key, const std::string &fallback)
  {
    const std::string name = FullName(section, key);
    if (m_Values.count(name) != 0)
      return Value(section, key);
    m_Values[name] = fallback;
    Echo(section, key, fallback, DefaultSuffix);
    return fallback;
  }

  /** The integer at the beginning of the entry's text ("10 trees" gives 10), echoed. Throws
   *  std::runtime_error for a missing entry, and, naming the entry and its text, for a text that
   *  does not begin with an integer or one beyond int. */
  int IntValue(const std::string &section, const std::string &key) const
  {
    return ToInt(section, key, Value(section, key));
  }

  /** As above; a missing entry takes the default, stored as its decimal text and echoed with
   *  "(default)". */
  int IntValue(const std::string &section, const std::string &key, int fallback)
  {
    const std::string name = FullName(section, key);
    if (m_Values.count(name) != 0)
      return IntValue(section, key);
    m_Values[name] = std::to_string(fallback);
    Echo(section, key, m_Values[name], IntDefaultSuffix);
    return fallback;
  }

  /** The decimal number at the beginning of the entry's text ("0.5 of them" gives 0.5; a point as
   *  decimal separator), echoed. Throws std::runtime_error for a missing entry, and, naming the
   *  entry and its text, for a text that does not begin with a number or one that is not finite
   *  ("nan", "inf", "1e999"). */
  double DoubleValue(const std::string &section, const std::string &key) const
  {
    const std::string text = Value(section, key);
    std::istringstream reader(text);
    reader.imbue(std::locale::classic());
    double value = 0.0;
    reader >> value;
    if (reader.fail() || !std::isfinite(value))
      throw std::runtime_error(NotARealText + section + "::" + key + " is \"" + text + "\"");
    return value;
  }

  /** A copy of list `index` of the name. Throws std::runtime_error "Entry doesn't exist " and the
   *  name when it was not read (also when its header was followed by no line). */
  std::vector<std::string> List(const std::string &name, int index) const
  {
    const auto list = m_Lists.find(ListName(name, index));
    if (list == m_Lists.end())
      throw std::runtime_error(MissingEntryText + name);
    return list->second;
  }

  /** How many list headers of the name were read. Throws std::runtime_error "Entry doesn't exist "
   *  and the name when none was. */
  int ListCount(const std::string &name) const
  {
    const auto count = m_ListCounts.find(Lower(name));
    if (count == m_ListCounts.end())
      throw std::runtime_error(MissingEntryText + name);
    return count->second;
  }

  /** As above; a missing count takes the default, stored silently. */
  int ListCount(const std::string &name, int fallback)
  {
    const auto count = m_ListCounts.find(Lower(name));
    if (count != m_ListCounts.end())
      return count->second;
    m_ListCounts[Lower(name)] = fallback;
    return fallback;
  }

  static std::string FullName(const std::string &section, const std::string &key) { return Lower(section + "/" + key); }
  static std::string ListName(const std::string &name, int index) { return Lower(name + "/" + std::to_string(index)); }

  /** The text without the leading and trailing characters that `characters` holds. */
  static std::string Trim(const std::string &text, const std::string &characters)
  {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string::npos)
      return "";
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
  }

private:
  /** A to Z become a to z, byte by byte; nothing else changes, whatever the locale. */
  static std::string Lower(std::string text)
  {
    for (char &c : text)
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return text;
  }

  static void Echo(const std::string &section, const std::string &key, const std::string &value, const char *suffix)
  {
    std::cout << section << "::" << key << value << suffix << "\n";
  }

  /** Optional blanks, an optional sign and decimal digits; what follows is ignored. */
  static int ToInt(const std::string &section, const std::string &key, const std::string &text)
  {
    const char *begin = text.c_str();
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      throw std::runtime_error(NotAnIntegerText + section + "::" + key + " is \"" + text + "\"");
    return static_cast<int>(value);
  }

  std::map<std::string, std::string> m_Values;
  std::map<std::string, std::vector<std::string>> m_Lists;
  std::map<std::string, int> m_ListCounts;
};

#endif
