/*
 * Turns a selection text into wildcard patterns, lists the plain files of a folder that match
 * them, and checks that an option names an existing folder. A caller splits its selection first
 * and hands the parts to the listing, which returns bare names that the caller joins to the folder
 * again. Nothing is kept between calls.
 */
#include "imagefolderfiles.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "vexoprogramframe.h"
#include "vexoregularfile.h"

namespace vexo::imagefolder
{
  namespace fs = std::filesystem;

  std::vector<std::string> SplitSelection(const std::string &selection)
  {
    // Starting with one empty part means the result is never empty, even for an empty selection.
    std::vector<std::string> patterns(1);
    for (char c : selection)
    {
      if (c == ' ')
        patterns.emplace_back();
      else
        patterns.back() += c;
    }
    return patterns;
  }

  std::vector<std::string> ListMatchingFiles(const fs::path &folder, const std::vector<std::string> &patterns)
  {
    std::vector<std::pair<std::string, std::string>> found; // lower-case name, name
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
    {
      const std::string name = entry.path().filename().string();
      // With the error_code overload, an entry whose status cannot be read is skipped instead of
      // ending the listing with an exception.
      std::error_code error;
      if (name.empty() || name[0] == '.' || !entry.is_regular_file(error))
        continue;
      const bool matches = std::any_of(patterns.begin(), patterns.end(), [&](const std::string &pattern) {
        return !pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
      });
      if (!matches)
        continue;
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      found.emplace_back(lower, name);
    }
    // Pairs compare by the lower-case name first and by the real name on a tie, so the result does
    // not depend on the directory's own order.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto &file : found)
      names.push_back(std::move(file.second));
    return names;
  }

  fs::path ExistingFolder(const std::string &text, const std::string &option)
  {
    // An empty text is reported as a missing folder without asking CheckFolder.
    const FolderCheck check = text.empty() ? FolderCheck{{}, true, "does not exist"} : CheckFolder(text);
    if (check.missing)
      throw ProgramFailure("The folder \"" + text + "\" does not exist", "option \"" + option + "\"");
    if (!check.problem.empty())
      throw ProgramFailure("\"" + text + "\" " + check.problem, "option \"" + option + "\"");
    return fs::path(text);
  }
} // namespace vexo::imagefolder
