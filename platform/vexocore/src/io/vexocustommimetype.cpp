/*
 * Picks a file type by name alone: extensions are stored without their leading dot, and a lookup
 * returns the longest one that ends the file name, whatever the case, while the content test says
 * no unless a subclass overrides it.
 */
#include "vexocustommimetype.h"
#include "vexoiomimetypes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vexo
{
  namespace
  {
    std::string Lower(std::string text)
    {
      // std::tolower is undefined for negative values other than EOF, which a plain char above 127
      // may be.
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return text;
    }
  } // namespace

  CustomMimeType::CustomMimeType() = default;

  CustomMimeType::CustomMimeType(const std::string &name) : m_Name(name) {}

  CustomMimeType::~CustomMimeType() = default;

  void CustomMimeType::AddExtension(const std::string &extension)
  {
    // Only one dot is dropped, so ".nii.gz" is kept as "nii.gz"; "" and "." add nothing.
    const std::string trimmed = (!extension.empty() && extension[0] == '.') ? extension.substr(1) : extension;
    if (!trimmed.empty())
      m_Extensions.push_back(trimmed);
  }

  std::string CustomMimeType::GetMatchingExtension(const std::string &path) const
  {
    const std::string fileName = Lower(std::filesystem::path(path).filename().string());
    // With "gz" and "nii.gz" added in either order, "Scan.NII.GZ" gives "nii.gz"; no match gives
    // an empty string.
    std::string best;
    for (const std::string &extension : m_Extensions)
    {
      const std::string suffix = "." + Lower(extension);
      // The dot must not be the name's first character: ".nrrd" alone is a hidden file, not an extension.
      if (fileName.size() > suffix.size() && fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0 &&
          extension.size() > best.size())
        best = extension;
    }
    return best;
  }

  bool CustomMimeType::AppliesByContent(const std::string &) const { return false; }

  CustomMimeType *CustomMimeType::Clone() const { return new CustomMimeType(*this); }

  std::string IOMimeTypes::DEFAULT_BASE_NAME() { return "application/vnd.vexo"; }
} // namespace vexo
