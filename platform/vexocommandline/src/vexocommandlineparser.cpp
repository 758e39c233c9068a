/*
 * Turns a program's command line into a ParameterMap keyed by long option names, using the options
 * registered beforehand with addArgument. Each token is resolved through findArgument and its
 * value converted by the option's type; defaults and the check for required options follow once
 * the tokens are used up. The results leave through Finish, which sets the caller's flag and, on
 * an error, prints one message and returns an empty map. A help request met on the way takes
 * precedence over bad tokens and missing required options. Parsing and helpText read the same
 * prefixes and options, so set both up first.
 */
#include "vexocommandlineparser.h"

#include <charconv>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace
{
const char* const HelpLongName = "help";
const char* const HelpShortName = "h";

const char* const ErrorIntroduction = "Error parsing arguments: ";
const char* const UnknownOption = "Unknown option: ";
const char* const UnexpectedArgument = "Unexpected argument: ";
const char* const MissingValue = "Missing value for option: ";
const char* const InvalidInteger = "Invalid integer value for option ";
const char* const InvalidFloat = "Invalid floating-point value for option ";
const char* const MissingRequired = "Missing required option: ";

// from_chars reads the "C" number format whatever the locale; it takes no leading '+', which
// a user may still type.
template <typename T, typename... Format>
bool ParseNumber(const std::string& text, T& value, Format... format)
{
  const char* first = text.data();
  const char* const last = first + text.size();
  if (first != last && *first == '+')
  {
    ++first;
    // from_chars accepts a minus itself, so without this check "+-3" would be read as -3.
    if (first != last && *first == '-')
    {
      return false;
    }
  }
  // Catches empty text as well as a lone "+", whose sign has just been skipped.
  if (first == last)
  {
    return false;
  }
  // Without a format argument an int is read in base 10, so "0x10" yields 0 and stops at the x.
  const std::from_chars_result parsed = std::from_chars(first, last, value, format...);
  // The whole text has to be used up: "3x" converts to 3 but leaves ptr at the x. A value that
  // does not fit T, such as 2147483648 for a 32-bit int, is reported through ec.
  return parsed.ec == std::errc() && parsed.ptr == last;
}

const char* ValueHint(vexoCommandLineParser::Type type)
{
  switch (type)
  {
    case vexoCommandLineParser::String:
      return " <text>";
    case vexoCommandLineParser::Bool:
      return "";
    case vexoCommandLineParser::StringList:
      return " <text> ...";
    case vexoCommandLineParser::Int:
      return " <integer>";
    case vexoCommandLineParser::Float:
      return " <number>";
    case vexoCommandLineParser::Directory:
      return " <input file or folder>";
    case vexoCommandLineParser::File:
      return " <file>";
    case vexoCommandLineParser::Image:
      return " <image or folder>";
    case vexoCommandLineParser::OutputFile:
      return " <output file>";
    case vexoCommandLineParser::InputImage:
      return " <input image>";
  }
  return "";
}

// An empty error string means success, so a failing path has to supply some text. The map passed
// in is dropped on an error, which keeps partly parsed values from the caller; ok may be null.
ParameterMap Finish(ParameterMap result, bool* ok, const std::string& error)
{
  if (ok != nullptr)
  {
    *ok = error.empty();
  }
  if (!error.empty())
  {
    std::cerr << ErrorIntroduction << error << std::endl;
    return ParameterMap();
  }
  return result;
}
} // namespace

vexoCommandLineParser::vexoCommandLineParser() : m_LongPrefix("--"), m_ShortPrefix("-") {}

void vexoCommandLineParser::setArgumentPrefix(const std::string& longPrefix, const std::string& shortPrefix)
{
  m_LongPrefix = longPrefix;
  m_ShortPrefix = shortPrefix;
}

void vexoCommandLineParser::addArgument(const std::string& longName,
                                        const std::string& shortName,
                                        Type type,
                                        const std::string& label,
                                        const std::string& help,
                                        const us::Any& defaultValue,
                                        bool optional,
                                        bool ignoreRest,
                                        bool deprecated)
{
  if (longName.empty())
  {
    throw std::invalid_argument("vexoCommandLineParser: an option needs a long name");
  }
  // The long name is the key in the result map and so must be unique. Short names are not
  // compared: if two options share one, findArgument returns the option registered first.
  for (const Argument& argument : m_Arguments)
  {
    if (argument.longName == longName)
    {
      throw std::invalid_argument("vexoCommandLineParser: option \"" + longName + "\" is already registered");
    }
  }
  // Relies on String being the lowest and InputImage the highest enumerator; a type added after
  // InputImage is refused until this bound moves.
  if (static_cast<int>(type) < String || static_cast<int>(type) > InputImage)
  {
    throw std::invalid_argument("vexoCommandLineParser: option \"" + longName + "\" has the unknown type " +
                                std::to_string(static_cast<int>(type)));
  }
  m_Arguments.push_back(Argument{longName, shortName, type, label, help, defaultValue, optional, ignoreRest, deprecated});
}

void vexoCommandLineParser::setCategory(const std::string& category)
{
  m_Category = category;
}

void vexoCommandLineParser::setTitle(const std::string& title)
{
  m_Title = title;
}

void vexoCommandLineParser::setDescription(const std::string& description)
{
  m_Description = description;
}

void vexoCommandLineParser::setContributor(const std::string& contributor)
{
  m_Contributor = contributor;
}

// Returns null if the token names no option. Long names are tried first, so a long name wins over
// an equal short name when both prefixes are the same. The pointer refers into m_Arguments and is
// invalidated by a later addArgument.
const vexoCommandLineParser::Argument* vexoCommandLineParser::findArgument(const std::string& token) const
{
  if (token.compare(0, m_LongPrefix.size(), m_LongPrefix) == 0)
  {
    const std::string name = token.substr(m_LongPrefix.size());
    for (const Argument& argument : m_Arguments)
    {
      if (argument.longName == name)
      {
        return &argument;
      }
    }
  }
  // Also reached when the long prefix matched but no long name did. With "-" for both, "-i" is
  // found here; with "--" and "-", the token "--i" leaves "-i", which does not equal the short
  // name "i".
  if (token.compare(0, m_ShortPrefix.size(), m_ShortPrefix) == 0)
  {
    const std::string name = token.substr(m_ShortPrefix.size());
    for (const Argument& argument : m_Arguments)
    {
      // Without the empty check, a token consisting of just the short prefix would select an
      // option that has no short name.
      if (!argument.shortName.empty() && argument.shortName == name)
      {
        return &argument;
      }
    }
  }
  return nullptr;
}

// A registered option has priority over the built-in names: if "-h" is the short name of some
// other option, it is not a help request. Without such an option, help works unregistered.
bool vexoCommandLineParser::isHelpRequest(const std::string& token) const
{
  if (const Argument* argument = findArgument(token))
  {
    return argument->longName == HelpLongName;
  }
  return token == m_LongPrefix + HelpLongName || token == m_ShortPrefix + HelpShortName;
}

// Every string starts with an empty string, so an empty prefix has to be left out or every token
// would count as an option.
bool vexoCommandLineParser::startsWithPrefix(const std::string& token) const
{
  return (!m_LongPrefix.empty() && token.compare(0, m_LongPrefix.size(), m_LongPrefix) == 0) ||
         (!m_ShortPrefix.empty() && token.compare(0, m_ShortPrefix.size(), m_ShortPrefix) == 0);
}

vexoCommandLineParser::ParameterMap vexoCommandLineParser::parseArguments(int argc, char** argv, bool* ok) const
{
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i)
  {
    // A null entry becomes an empty string, so the later arguments keep their positions.
    arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  }
  return parseArguments(arguments, ok);
}

vexoCommandLineParser::ParameterMap vexoCommandLineParser::parseArguments(const std::vector<std::string>& arguments,
                                                                          bool* ok) const
{
  const ParameterMap helpRequest{{HelpLongName, us::Any(true)}};
  const std::size_t count = arguments.size();
  ParameterMap result;
  std::string error;

  // Starts behind the program name. The index lives outside the loop because the search for a help
  // request after an error continues from it.
  std::size_t i = 1;
  for (; i < count; ++i)
  {
    // Stays on the option while i moves on to its values, so the messages below name the option as
    // the user typed it.
    const std::string& token = arguments[i];
    if (isHelpRequest(token))
    {
      return Finish(helpRequest, ok, std::string());
    }
    const Argument* argument = findArgument(token);
    if (argument == nullptr)
    {
      error = (startsWithPrefix(token) ? UnknownOption : UnexpectedArgument) + token;
      break;
    }

    if (argument->type == Bool)
    {
      // A switch consumes no further token; it can be false in the result only through its
      // default.
      result[argument->longName] = true;
    }
    else if (i + 1 >= count)
    {
      error = MissingValue + token;
      break;
    }
    else
    {
      // The next token is the value whatever it looks like, so "-o -h" stores "-h" and "-c -7"
      // works.
      const std::string& value = arguments[++i];
      if (argument->type == StringList)
      {
        std::vector<std::string> list{value};
        // Only the first element may start with a prefix; "--images a -3" ends the list at "a" and
        // then handles "-3" as an option.
        while (i + 1 < count && !startsWithPrefix(arguments[i + 1]))
        {
          list.push_back(arguments[++i]);
        }
        // Assignment replaces an earlier value, so repeating the option keeps the last list
        // instead of joining them.
        result[argument->longName] = list;
      }
      else if (argument->type == Int)
      {
        int number = 0;
        if (!ParseNumber(value, number))
        {
          error = InvalidInteger + token + ": " + value;
          break;
        }
        result[argument->longName] = number;
      }
      else if (argument->type == Float)
      {
        float number = 0.0f;
        if (!ParseNumber(value, number, std::chars_format::general))
        {
          error = InvalidFloat + token + ": " + value;
          break;
        }
        result[argument->longName] = number;
      }
      else
      {
        // Text, path and image types are all stored as plain strings; whether a file exists is not
        // checked.
        result[argument->longName] = value;
      }
    }

    if (argument->ignoreRest)
    {
      // The value of this option is already stored. Later tokens are not examined, not even for
      // help, but defaults and required options still are.
      break;
    }
  }

  if (!error.empty())
  {
    // "prog --bogus --help" should still show the help.
    for (std::size_t j = i + 1; j < count; ++j)
    {
      if (isHelpRequest(arguments[j]))
      {
        return Finish(helpRequest, ok, std::string());
      }
    }
    return Finish(ParameterMap(), ok, error);
  }

  for (const Argument& argument : m_Arguments)
  {
    // Runs before the required check, so a required option with a default never counts as missing.
    if (result.count(argument.longName) == 0 && !argument.defaultValue.Empty())
    {
      result[argument.longName] = argument.defaultValue;
    }
  }
  for (const Argument& argument : m_Arguments)
  {
    if (!argument.optional && result.count(argument.longName) == 0)
    {
      return Finish(ParameterMap(), ok, MissingRequired + m_LongPrefix + argument.longName);
    }
  }
  return Finish(result, ok, std::string());
}

std::string vexoCommandLineParser::helpText() const
{
  std::ostringstream text;
  if (!m_Title.empty())
  {
    text << m_Title << '\n';
  }
  if (!m_Description.empty())
  {
    text << m_Description << '\n';
  }
  if (!m_Category.empty())
  {
    text << "Category: " << m_Category << '\n';
  }
  if (!m_Contributor.empty())
  {
    text << "Contributor: " << m_Contributor << '\n';
  }
  text << "\nOptions:\n";
  for (const Argument& argument : m_Arguments)
  {
    text << "  " << m_LongPrefix << argument.longName;
    if (!argument.shortName.empty())
    {
      text << ", " << m_ShortPrefix << argument.shortName;
    }
    text << ValueHint(argument.type);
    if (!argument.optional)
    {
      text << " (required)";
    }
    if (argument.deprecated)
    {
      text << " (deprecated)";
    }
    text << '\n';
    if (!argument.label.empty() || !argument.help.empty())
    {
      text << "      " << argument.label;
      // The separator is needed only between two non-empty parts: "Help:" gives "Help: Show this
      // help text", while a label without help text stands alone.
      if (!argument.label.empty() && !argument.help.empty())
      {
        // Many labels already end in a colon ("Help:").
        text << (argument.label.back() == ':' ? " " : ": ");
      }
      text << argument.help << '\n';
    }
    if (!argument.defaultValue.Empty())
    {
      text << "      Default: " << argument.defaultValue.ToString() << '\n';
    }
  }
  return text.str();
}

// Describes each option as a map of its own, in registration order. The type is given as its
// integer value, and "defaultvalue" holds an empty Any if none was registered.
std::vector<vexoCommandLineParser::ParameterMap> vexoCommandLineParser::getArgumentList() const
{
  std::vector<ParameterMap> list;
  for (const Argument& argument : m_Arguments)
  {
    ParameterMap entry;
    entry["longarg"] = argument.longName;
    entry["shortarg"] = argument.shortName;
    entry["arglabel"] = argument.label;
    entry["arghelp"] = argument.help;
    entry["valuetype"] = static_cast<int>(argument.type);
    entry["defaultvalue"] = argument.defaultValue;
    entry["optional"] = argument.optional;
    entry["ignorerest"] = argument.ignoreRest;
    entry["deprecated"] = argument.deprecated;
    list.push_back(entry);
  }
  return list;
}
