/*
 * Picks the reader of a file without a dialog, matching readers by their description: black-listed
 * ones drop out first, then the preference list decides, then the selection already held by the
 * load info.
 */
#include "vexopreferencelistreaderoptionsfunctor.h"

#include <algorithm>

namespace vexo
{
  PreferenceListReaderOptionsFunctor::PreferenceListReaderOptionsFunctor() = default;

  PreferenceListReaderOptionsFunctor::PreferenceListReaderOptionsFunctor(const ListType &preference, const ListType &blackList)
    : m_PreferenceList(preference), m_BlackList(blackList)
  {
  }

  bool PreferenceListReaderOptionsFunctor::operator()(IOUtil::LoadInfo &loadInfo) const
  {
    std::vector<FileReaderSelector::Item> allowed;
    for (const FileReaderSelector::Item &item : loadInfo.m_ReaderSelector.Get())
      if (std::find(m_BlackList.begin(), m_BlackList.end(), item.description) == m_BlackList.end())
        allowed.push_back(item);

    // The preferences form the outer loop, so their order counts, not that of the readers:
    // preferences A, B with readers B, A choose A. A preferred reader that is also black-listed is
    // missing from the allowed ones and is passed over.
    for (const std::string &preferred : m_PreferenceList)
      for (const FileReaderSelector::Item &item : allowed)
        if (item.description == preferred)
          return loadInfo.m_ReaderSelector.Select(item.serviceId);

    // The facade's best candidate stays chosen unless it is black-listed.
    const long selected = loadInfo.m_ReaderSelector.GetSelectedId();
    const bool selectedAllowed =
      std::any_of(allowed.begin(), allowed.end(), [selected](const FileReaderSelector::Item &item) { return item.serviceId == selected; });
    // The id -1 is selected when the black list leaves no reader.
    if (!selectedAllowed)
      loadInfo.m_ReaderSelector.Select(allowed.empty() ? -1 : allowed.front().serviceId);
    return true;
  }
} // namespace vexo
