#ifndef VEXOCOMMANDLINEPARSER_H
#define VEXOCOMMANDLINEPARSER_H

#include "usany.h"

#include <map>
#include <string>
#include <vector>

/** Parsed options: long option name to value (see vexoCommandLineParser for the value types). */
typedef std::map<std::string, us::Any> ParameterMap;

/**
 * Command-line parser of the toolkit's programs.
 *
 * Options are registered with addArgument and written on the command line as the long prefix
 * followed by the long name ("--image") or the short prefix followed by the short name ("-i");
 * short names may have several characters ("-dog", "-fo::min"). With equal prefixes the long
 * name is tried first. Command-line syntax:
 *   - A switch (Bool) takes no value and is stored as true.
 *   - Every other option takes the next argument as its value, always, even when that starts
 *     with a prefix: "-lh -3;0.6" and "--gaussian -1" work.
 *   - A StringList option takes the next argument and then every following argument up to the
 *     first one that starts with the long or the short prefix: "--image a.nrrd b.nrrd -m m.nrrd".
 *   - An option given twice keeps the last value.
 *   - An option registered with ignoreRest ends the parse: the arguments after it (and after its
 *     value) are not read.
 *   - An argument that is neither an option nor an option's value is an error, as is an
 *     unknown option.
 *   - The long prefix followed by "help" or the short prefix followed by "h" asks for help even
 *     when no such option is registered (a registered option of these names is parsed as
 *     registered; the option "help" asks for help too).
 *
 * Values stored in the result: std::string for String, Directory, File, Image, OutputFile and
 * InputImage; bool for Bool; std::vector<std::string> for StringList; int for Int; float
 * (single precision) for Float. Int and Float values are read in the "C" locale; a value with
 * trailing characters ("3x", "1,5") or outside the type's range is an error.
 */
class vexoCommandLineParser
{
public:
  /** Kinds of value; programs refer to them by number. */
  enum Type
  {
    String = 0,     ///< free text
    Bool = 1,       ///< switch
    StringList = 2, ///< list of texts (paths)
    Int = 3,
    Float = 4,
    Directory = 5,  ///< input file or folder
    File = 6,       ///< file
    Image = 7,      ///< image or folder that a program writes or takes its grid from
    OutputFile = 8, ///< output file, also plain text
    InputImage = 9  ///< input image or mask
  };

  typedef ::ParameterMap ParameterMap;

  vexoCommandLineParser();

  /** Defaults: "--" and "-". */
  void setArgumentPrefix(const std::string& longPrefix, const std::string& shortPrefix);

  /**
   * Registers one option. longName is the key of its value in the parse result. A non-empty
   * defaultValue is put into the result when the option is not given (and then satisfies a
   * required option). deprecated is shown in the help text only. shortName may be empty (no
   * short form); when two options share a short name, the one registered first is parsed.
   * Throws std::invalid_argument for an empty or already registered long name or a type
   * outside 0 to 9.
   */
  void addArgument(const std::string& longName,
                   const std::string& shortName,
                   Type type,
                   const std::string& label,
                   const std::string& help = std::string(),
                   const us::Any& defaultValue = us::Any(),
                   bool optional = true,
                   bool ignoreRest = false,
                   bool deprecated = false);

  void setCategory(const std::string& category);
  void setTitle(const std::string& title);
  void setDescription(const std::string& description);
  void setContributor(const std::string& contributor);

  /**
   * Parses argv[1] to argv[argc - 1] (argv[0] is the program name). Returns the values keyed
   * by long name; an option not given is absent unless it has a default value.
   * A help request gives the map {"help": true} at once: nothing else is read and no required
   * option is checked (the arguments after an error are still searched for a help request).
   * Any error (unknown option, unexpected argument, missing or malformed value, missing
   * required option) gives an empty map and one line on standard error.
   * *ok, when given, is set to false on an error and to true otherwise.
   */
  ParameterMap parseArguments(int argc, char** argv, bool* ok = nullptr) const;

  /** As above; arguments[0] is the program name. */
  ParameterMap parseArguments(const std::vector<std::string>& arguments, bool* ok = nullptr) const;

  /** Usage text: title, description, category, contributor, then one entry per option. */
  std::string helpText() const;

  /**
   * The registered options in registration order, one map each with the keys
   * "longarg", "shortarg", "arglabel", "arghelp" (std::string), "valuetype" (int, the Type),
   * "defaultvalue" (the default value itself, empty when none), "optional", "ignorerest" and
   * "deprecated" (bool).
   */
  std::vector<ParameterMap> getArgumentList() const;

private:
  struct Argument
  {
    std::string longName;
    std::string shortName;
    Type type;
    std::string label;
    std::string help;
    us::Any defaultValue;
    bool optional;
    bool ignoreRest;
    bool deprecated;
  };

  const Argument* findArgument(const std::string& token) const;
  bool isHelpRequest(const std::string& token) const;
  bool startsWithPrefix(const std::string& token) const;

  std::string m_LongPrefix;
  std::string m_ShortPrefix;
  std::string m_Category;
  std::string m_Title;
  std::string m_Description;
  std::string m_Contributor;
  std::vector<Argument> m_Arguments;
};

#endif
