/*
 * Turns a collection in memory, or folders of series files, into a collection XML file. Export and
 * save both run through WriteCollection: PlanWrite walks the tree and settles the XML text, the
 * folders and the image targets, and only then does CarryOut make folders, save images and write
 * the XML. The two folder functions need no plan, since they only link to existing files: they
 * take file lists from CollectionReader and add a block of lines per time step. Both ways end in
 * WriteWhole, and a Refusal thrown before that or in it is logged and becomes a false result.
 */
#include "vexocollectionwriter.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "quolog.h"
#include "vexocollectionfilenames.h"
#include "vexoioutil.h"

namespace fs = std::filesystem;

namespace vexo
{
  namespace
  {
    const char *const WriterFunction = "vexo::CollectionWriter";

    /** A reason not to write at all; its text is logged as an error. */
    struct Refusal : std::runtime_error
    {
      using std::runtime_error::runtime_error;
    };

    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, hence
    // below 0x20, and accented names would count as holding control characters.
    bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

    /** The text with its control characters shown as '?', for messages. */
    std::string Shown(std::string text)
    {
      std::replace_if(text.begin(), text.end(), IsControl, '?');
      return text;
    }

    /** An attribute value with the XML entities for & < > " and character references for tab, line
     *  feed and carriage return; any other control character is refused. */
    std::string Escaped(const std::string &value)
    {
      std::string out;
      for (char c : value)
      {
        switch (c)
        {
          case '&': out += "&amp;"; break;
          case '<': out += "&lt;"; break;
          case '>': out += "&gt;"; break;
          case '"': out += "&quot;"; break;
          // Written as references because an XML parser turns a literal tab or line break in an
          // attribute value into a space, and the name would come back changed.
          case '\t': out += "&#9;"; break;
          case '\n': out += "&#10;"; break;
          case '\r': out += "&#13;"; break;
          default:
            if (static_cast<unsigned char>(c) < 0x20)
              throw Refusal(CollectionWriterControlText + Shown(value) + "\"");
            out += c;
        }
      }
      return out;
    }

    /** Refuses a name that is not one plain path component. */
    void CheckPlainName(const std::string &name)
    {
      if (!CollectionWriter::IsPlainName(name))
        throw Refusal(CollectionWriterNameText + Shown(name) + "\"");
    }

    bool Selected(const std::vector<std::string> &itemFilter, const std::string &itemName)
    {
      return itemFilter.empty() || std::find(itemFilter.begin(), itemFilter.end(), itemName) != itemFilter.end();
    }

    // Made absolute first, so that a bare "out.xml" gives the working directory and not an empty
    // path. The normalising is textual and follows no links.
    fs::path FolderOf(const std::string &file) { return fs::absolute(file).lexically_normal().parent_path(); }

    /** Whether `path`, its links followed, lies inside `folder` (itself with links followed). */
    bool IsInside(const fs::path &path, const fs::path &canonicalFolder)
    {
      // weakly_canonical follows links in the part of the path that exists and only normalises the
      // rest, so folders still to be made can be tested too.
      const fs::path canonical = fs::weakly_canonical(path);
      auto folderPart = canonicalFolder.begin();
      // Compares whole components, not characters: "/a/bc" is not inside "/a/b", while "/a/b"
      // itself counts as inside.
      for (auto part = canonical.begin(); folderPart != canonicalFolder.end(); ++part, ++folderPart)
      {
        // A trailing separator of the folder is an empty last part.
        if (folderPart->empty())
          return true;
        if (part == canonical.end() || *part != *folderPart)
          return false;
      }
      return true;
    }

    /** Replaces `file` by `text` at once: the text goes to a temporary folder beside it first. */
    void WriteWhole(const std::string &file, const std::string &text)
    {
      const fs::path target = fs::absolute(file);
      // Placed in the target's own folder so that the rename below stays within one file system,
      // where it replaces an old file in a single step. mkdtemp needs the six X at the end and
      // overwrites them in `pattern`, which names the real folder from then on.
      std::string pattern = (target.parent_path() / ".vexo-collection-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr)
        throw Refusal(CollectionWriterWriteText + file + ": " + std::strerror(errno));
      const fs::path temporary = fs::path(pattern) / target.filename();
      std::error_code error;
      {
        std::ofstream stream(temporary);
        stream << text;
        // Closed before the test because a full disk may show only when the buffer is flushed; a
        // file that could not be opened fails here as well.
        stream.close();
        if (stream.fail())
        {
          fs::remove_all(pattern, error);
          throw Refusal(CollectionWriterWriteText + file);
        }
      }
      fs::rename(temporary, target, error);
      // Kept aside, since remove_all reports into the same `error` and would hide why the rename
      // failed.
      const std::error_code renameError = error;
      fs::remove_all(pattern, error);
      if (renameError)
        throw Refusal(CollectionWriterWriteText + file + ": " + renameError.message());
    }

    std::string FirstLines(const std::string &collectionName)
    {
      return std::string(CollectionWriterFileVersionLine) + "\n<col name=\"" + Escaped(collectionName) + "\" >\n";
    }

    enum class Mode
    {
      Export,
      Save
    };

    // One image still to be saved. `group` points into the caller's collection without owning it,
    // and the image is fetched by `index` only in CarryOut, so the collection must stay alive and
    // unchanged in between.
    struct ImageSave
    {
      DataCollection *group;
      std::size_t index;
      std::string itemName;
      fs::path file;
      /** The relative path the image is written back to; empty for a new file. */
      std::string writeBack;
    };

    /** Everything a write will do, worked out and checked before anything is written. */
    struct WritePlan
    {
      std::string xml;
      std::vector<fs::path> folders;
      std::vector<ImageSave> saves;
    };

    DataCollection &CollectionItem(DataCollection &parent, std::size_t index)
    {
      // The cast gives null for an empty entry and for an image alike, so a tree of the wrong
      // depth is refused here.
      auto *collection = dynamic_cast<DataCollection *>(parent.GetData(index).GetPointer());
      if (collection == nullptr)
        throw Refusal(CollectionWriterIllFormedText);
      return *collection;
    }

    // Adds XML lines and save targets side by side, so that both describe the same files. Item T1
    // of group D1 in sub-collection P1, exported to /out/c.xml, gets the target
    // /out/P1/D1/P1_D1_T1.nrrd. The first problem throws a Refusal; the disk is read to resolve
    // links but not changed.
    WritePlan PlanWrite(DataCollection &collection, const std::string &xmlFile, const std::vector<std::string> &itemFilter, Mode mode)
    {
      WritePlan plan;
      const fs::path folder = FolderOf(xmlFile);
      const fs::path canonicalFolder = fs::weakly_canonical(folder);
      // Stored paths are relative to the folder of the file the collection was read from.
      const std::string ownXml = collection.GetXMLFile();
      // Empty when the collection names no XML file of its own; a relative stored path then has
      // nothing to start from and is refused below.
      const fs::path originFolder = ownXml.empty() ? fs::path() : FolderOf(ownXml);
      // Holds the paths already claimed, links followed, so that two spellings of one file clash.
      // The XML file goes in first, which keeps an image from taking its place.
      std::set<fs::path> targets = {fs::weakly_canonical(fs::absolute(xmlFile))};
      const auto addFolder = [&](const fs::path &made) {
        if (!IsInside(made, canonicalFolder))
          throw Refusal(CollectionWriterOutsideText + made.string());
        plan.folders.push_back(made);
      };

      std::ostringstream xml;
      xml << FirstLines(collection.GetName());
      std::size_t dataCount = 0;
      for (std::size_t k = 0; k < collection.Size(); ++k)
      {
        const std::string subName = collection.IndexToName(k);
        xml << "  <subcol name=\"" << Escaped(subName) << "\" filepath=\"" << Escaped(collection.GetDataFilePath(k)) << "\" id=\"Col" << k << "\" >\n";
        DataCollection &sub = CollectionItem(collection, k);
        CheckPlainName(subName);
        addFolder(folder / subName);
        // dataCount is not reset per sub-collection, which keeps the ids unique in the file: two
        // groups in the first and one in the second give Data0, Data1 and Data2.
        for (std::size_t r = 0; r < sub.Size(); ++r, ++dataCount)
        {
          const std::string groupName = sub.IndexToName(r);
          CheckPlainName(groupName);
          const fs::path groupFolder = folder / subName / groupName;
          addFolder(groupFolder);
          xml << "  <data name=\"" << Escaped(groupName) << "\" filepath=\"" << Escaped(sub.GetDataFilePath(r)) << "\" id=\"Data" << dataCount << "\" >\n";
          DataCollection &group = CollectionItem(sub, r);
          for (std::size_t i = 0; i < group.Size(); ++i)
          {
            const std::string itemName = group.IndexToName(i);
            // A filtered-out item is missing from the XML too, and its name is not checked. Its
            // group keeps its folder and data element even when no item remains.
            if (!Selected(itemFilter, itemName))
              continue;
            ImageSave save{&group, i, itemName, fs::path(), std::string()};
            const std::string stored = group.GetDataFilePath(i);
            // Only a relative stored path is written back: "img/a.nrrd" in a collection read from
            // /d/in/c.xml becomes /d/in/img/a.nrrd. An image with an empty or absolute one is
            // saved under the export's file name.
            if (mode == Mode::Save && !stored.empty() && fs::path(stored).is_relative())
            {
              if (originFolder.empty())
                throw Refusal(CollectionWriterNoXmlFileText + std::string("item ") + Shown(itemName) + " back to " + Shown(stored));
              save.file = (originFolder / stored).lexically_normal();
              save.writeBack = stored;
            }
            else
            {
              CheckPlainName(itemName);
              save.file = groupFolder / (subName + "_" + groupName + "_" + itemName + ".nrrd");
              if (!IsInside(save.file, canonicalFolder))
                throw Refusal(CollectionWriterOutsideText + save.file.string());
            }
            // insert reports false for a path already in the set, for instance when two items have
            // the same stored path.
            if (!targets.insert(fs::weakly_canonical(save.file)).second)
              throw Refusal(CollectionWriterSameFileText + save.file.string());
            // The link starts from the folder of the XML file being written, not from where the
            // collection was read: in /d/out/c.xml the image /d/in/img/a.nrrd is linked as
            // "../in/img/a.nrrd".
            xml << "    <item name=\"" << Escaped(itemName) << "\" filepath=\"\" link=\""
                << Escaped(save.file.lexically_relative(folder).generic_string()) << "\" />\n";
            plan.saves.push_back(std::move(save));
          }
          xml << "  </data>\n";
        }
        xml << "  </subcol>\n";
      }
      xml << "</col>\n";
      plan.xml = xml.str();
      return plan;
    }

    /** Makes the folders, saves the images and writes the XML file. False when an image could not
     *  be saved; throws Refusal when a folder or the XML file cannot be written. */
    bool CarryOut(const WritePlan &plan, const std::string &xmlFile, Mode mode)
    {
      std::error_code error;
      // An error here is not reported at once: the first pass of the loop sees it, makes nothing
      // and throws. With no folder planned, WriteWhole fails instead, as it cannot make its
      // temporary folder.
      fs::create_directories(FolderOf(xmlFile), error);
      for (const fs::path &folder : plan.folders)
      {
        if (!error)
          fs::create_directories(folder, error);
        if (error)
          throw Refusal(CollectionWriterWriteText + folder.string() + ": " + error.message());
      }
      bool saved = true;
      for (const ImageSave &save : plan.saves)
      {
        if (!save.writeBack.empty())
          quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, WriterFunction) << "original path: " << save.writeBack;
        else if (mode == Mode::Save)
          quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, WriterFunction)
            << CollectionWriterNewFileText << save.itemName << ": saving it to " << save.file.string();
        try
        {
          Image::Pointer image = save.group->GetVexoImage(save.index);
          if (image.IsNull())
            throw std::runtime_error("item " + save.itemName + " holds no image");
          IOUtil::Save(image, save.file.string());
        }
        catch (const std::exception &e)
        {
          quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, WriterFunction) << CollectionWriterCaughtText << e.what();
          saved = false;
        }
      }
      // Written last, so a folder that cannot be made throws earlier and leaves the previous XML
      // file as it was. The text comes from the plan and therefore also links images whose saving
      // failed.
      WriteWhole(xmlFile, plan.xml);
      return saved;
    }

    bool WriteCollection(DataCollection *collection, const std::string &xmlFile, const std::vector<std::string> &itemFilter, Mode mode)
    {
      try
      {
        if (collection == nullptr)
          throw Refusal(CollectionWriterIllFormedText);
        if (xmlFile.empty())
          throw Refusal(CollectionWriterNoXmlFileText + std::string("the collection ") + Shown(collection->GetName()));
        // PlanWrite is an argument and so finishes before CarryOut starts; a Refusal from it
        // leaves the disk untouched.
        return CarryOut(PlanWrite(*collection, xmlFile, itemFilter, mode), xmlFile, mode);
      }
      catch (const Refusal &refusal)
      {
        quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, WriterFunction) << refusal.what();
        return false;
      }
    }

    /** The XML lines of one time step of series files, links relative to `folder`. */
    void AppendTimeStep(std::ostringstream &xml,
                        const CollectionReader::FileListType &fileLists,
                        std::size_t t,
                        const std::vector<std::string> &suffixes,
                        const std::vector<std::string> &seriesNames,
                        bool tenCharacterDates,
                        std::size_t dataId,
                        const fs::path &folder)
    {
      // The date comes from the first series alone; the other series must hold their file of the
      // same time step at the same index t.
      xml << "    <data name=\"" << Escaped(detail::GetDateFromFile(fileLists.at(0).at(t), suffixes.at(0), tenCharacterDates))
          << "\"  id=\"Data" << dataId << "\" >\n";
      // `fileLists`, `suffixes` and `seriesNames` are parallel lists. When one of the others is
      // shorter than `suffixes`, `at` throws std::out_of_range, which is not a Refusal and passes
      // on to the caller.
      for (std::size_t j = 0; j < suffixes.size(); ++j)
      {
        const fs::path file = fs::path(fileLists.at(j).at(t)).lexically_normal();
        xml << "      <item name=\"" << Escaped(seriesNames.at(j)) << "\" link=\""
            << Escaped(file.lexically_relative(folder).generic_string()) << "\" />\n";
      }
      xml << "    </data>\n";
    }

    bool WriteFolderXml(const std::string &xmlFile, const std::string &text)
    {
      try
      {
        WriteWhole(xmlFile, text);
        return true;
      }
      catch (const Refusal &refusal)
      {
        quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, WriterFunction) << refusal.what();
        return false;
      }
    }
  } // namespace

  bool CollectionWriter::IsPlainName(const std::string &name)
  {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           std::none_of(name.begin(), name.end(), IsControl);
  }

  bool CollectionWriter::ResolvesInside(const std::string &path, const std::string &folder)
  {
    // Only the folder is resolved here: IsInside resolves its first argument itself but takes the
    // second as already canonical.
    return IsInside(fs::absolute(path), fs::weakly_canonical(fs::absolute(folder)));
  }

  // Visits the names in PlanWrite's order and with the same filter. A null collection, or a child
  // that is not a collection, is passed over, so an empty result says nothing about the shape of
  // the tree; PlanWrite checks that.
  std::string CollectionWriter::UnexportableName(DataCollection *collection, const std::vector<std::string> &itemFilter)
  {
    const auto quoted = [](const std::string &name) { return "\"" + Shown(name) + "\""; };
    const auto childAt = [](DataCollection *parent, std::size_t index) { return dynamic_cast<DataCollection *>(parent->GetData(index).GetPointer()); };
    for (std::size_t k = 0; collection != nullptr && k < collection->Size(); ++k)
    {
      const std::string subName = collection->IndexToName(k);
      if (!IsPlainName(subName))
        return "the sub-collection " + quoted(subName);
      DataCollection *sub = childAt(collection, k);
      for (std::size_t r = 0; sub != nullptr && r < sub->Size(); ++r)
      {
        const std::string groupName = sub->IndexToName(r);
        if (!IsPlainName(groupName))
          return "the data element " + quoted(groupName) + " in " + quoted(subName);
        DataCollection *group = childAt(sub, r);
        for (std::size_t i = 0; group != nullptr && i < group->Size(); ++i)
        {
          const std::string itemName = group->IndexToName(i);
          if (Selected(itemFilter, itemName) && !IsPlainName(itemName))
            return "the item " + quoted(itemName) + " in " + quoted(subName + "/" + groupName);
        }
      }
    }
    return std::string();
  }

  bool CollectionWriter::ExportCollectionToFolder(DataCollection *collection, std::string xmlFile, std::vector<std::string> itemFilter)
  {
    return WriteCollection(collection, xmlFile, itemFilter, Mode::Export);
  }

  bool CollectionWriter::ExportCollectionToFolder(DataCollection *collection, std::string xmlFile)
  {
    return ExportCollectionToFolder(collection, std::move(xmlFile), {});
  }

  bool CollectionWriter::SaveCollection(DataCollection *collection, std::vector<std::string> itemFilter, std::string xmlFile)
  {
    // The null test only guards GetXMLFile. WriteCollection refuses a null collection, and also
    // the name left empty by a collection without an XML file of its own.
    if (xmlFile.empty() && collection != nullptr)
      xmlFile = collection->GetXMLFile();
    return WriteCollection(collection, xmlFile, itemFilter, Mode::Save);
  }

  bool CollectionWriter::FolderToXml(std::string rootFolder, std::string subPath, std::string xmlFile, std::vector<std::string> suffixes, std::vector<std::string> seriesNames)
  {
    std::error_code error;
    if (!fs::is_directory(rootFolder, error))
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, WriterFunction) << CollectionFolderMissingText;
      return false;
    }
    // The sub-folders, neither hidden nor links, by name with case ignored.
    std::vector<std::pair<std::string, fs::path>> folders;
    for (const fs::directory_entry &entry : fs::directory_iterator(rootFolder))
    {
      const std::string name = entry.path().filename().string();
      // is_directory follows links, hence the separate link test. The path is made absolute to
      // match xmlFolder, because lexically_relative gives an empty path when just one of the two
      // is absolute.
      if (name[0] != '.' && entry.is_directory() && !entry.is_symlink())
        folders.emplace_back(detail::LowerCase(name), fs::absolute(entry.path()).lexically_normal());
    }
    // directory_iterator promises no order. Sorting by lower-cased name, then by path, makes the
    // numbering repeatable.
    std::sort(folders.begin(), folders.end());

    const fs::path xmlFolder = FolderOf(xmlFile);
    try
    {
      std::ostringstream xml;
      xml << FirstLines("GEN");
      std::size_t dataId = 0;
      for (std::size_t k = 0; k < folders.size(); ++k)
      {
        const std::string path = (folders[k].second / subPath).string();
        quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, WriterFunction) << "Processing : " << path;
        if (!fs::is_directory(path, error))
        {
          quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, WriterFunction) << "Not a valid folder, skipping.";
          continue;
        }
        // With `true` a missing partner file comes back as an empty string, and SanitizeFileList
        // drops that time step from each list, so that one index t fits all series.
        const auto fileLists = CollectionReader::SanitizeFileList(CollectionReader::GenerateFileLists(path, suffixes, true));
        if (fileLists.empty() || fileLists[0].empty())
          continue;
        xml << "  <subcol name=\"" << Escaped(detail::GetNameFromFile(fileLists[0][0], suffixes.at(0), false))
            << "\" filepath=\"\" id=\"Col" << k << "\" >\n";
        for (std::size_t t = 0; t < fileLists[0].size(); ++t)
          AppendTimeStep(xml, fileLists, t, suffixes, seriesNames, false, dataId++, xmlFolder);
        xml << "  </subcol>\n";
      }
      xml << "</col>\n";
      return WriteFolderXml(xmlFile, xml.str());
    }
    catch (const Refusal &refusal)
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, WriterFunction) << refusal.what();
      return false;
    }
  }

  bool CollectionWriter::SingleFolderToXml(std::string folder,
                                           std::string xmlFile,
                                           std::vector<std::string> suffixes,
                                           std::vector<std::string> seriesNames,
                                           bool tenCharacterDates,
                                           int startIndex,
                                           float months)
  {
    try
    {
      const auto fileLists = CollectionReader::SanitizeFileList(CollectionReader::GenerateFileLists(folder, suffixes, true));
      std::ostringstream xml;
      xml << FirstLines("GEN");
      // Without any series file `at` throws std::out_of_range, which passes the handler below and
      // reaches the caller before a file is written.
      xml << "  <subcol name=\"" << Escaped(detail::GetNameFromFile(fileLists.at(0).at(0), suffixes.at(0), tenCharacterDates))
          << "\" filepath=\"\" id=\"Col0\" >\n";
      // A negative start lies beyond every time step.
      std::size_t t = static_cast<std::size_t>(static_cast<unsigned int>(startIndex));
      // Each pass writes step t and jumps to the next chosen one, which always lies later, so the
      // loop ends and 0 can stand for "none left". A start of -1 becomes 4294967295: the body
      // never runs and the sub-collection stays without data elements.
      for (std::size_t dataId = 0; t < fileLists[0].size(); ++dataId)
      {
        AppendTimeStep(xml, fileLists, t, suffixes, seriesNames, tenCharacterDates, dataId, FolderOf(xmlFile));
        t = GetIndexForinXMonths(fileLists, months, t, suffixes, tenCharacterDates);
        if (t == 0)
          break;
      }
      xml << "  </subcol>\n</col>\n";
      return WriteFolderXml(xmlFile, xml.str());
    }
    catch (const Refusal &refusal)
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, WriterFunction) << refusal.what();
      return false;
    }
  }

  // Looks at every later step, so the dates need not be in order. There is no tolerance for a poor
  // match: a lone later step 20 days on is chosen even when six months are asked for.
  std::size_t CollectionWriter::GetIndexForinXMonths(const CollectionReader::FileListType &fileLists,
                                                     float months,
                                                     std::size_t index,
                                                     const std::vector<std::string> &suffixes,
                                                     bool tenCharacterDates)
  {
    // Dates read as YYYY?MM?DD; the eight-digit form is given its separators.
    const auto dateOf = [&](std::size_t t, int &year, int &month, int &day) {
      const std::string date = detail::GetDateFromFile(fileLists.at(0).at(t), suffixes.at(0), tenCharacterDates);
      year = std::atoi(date.substr(0, 4).c_str());
      month = std::atoi(date.substr(5, 2).c_str());
      day = std::atoi(date.substr(8, 2).c_str());
    };
    int year0 = 0, month0 = 0, day0 = 0;
    dateOf(index, year0, month0, day0);
    std::size_t best = 0;
    int bestDistance = 100000;
    for (std::size_t j = index + 1; j < fileLists.at(0).size(); ++j)
    {
      int year = 0, month = 0, day = 0;
      dateOf(j, year, month, day);
      // Counts 30 days to the month and 360 to the year: from 2013-11-20 to 2014-02-05 it gives
      // (12 - 9) * 30 - 15 = 75 days, which is 15 off an interval of three months.
      const int days = ((year - year0) * 12 + (month - month0)) * 30 + (day - day0);
      const int distance = static_cast<int>(std::fabs(months * 30.0f - static_cast<float>(days)));
      // Strictly smaller, so the lower index wins a tie: with 90 days wanted, steps at 80 and 100
      // days are both 10 off and the first one stays.
      if (distance < bestDistance)
      {
        best = j;
        bestDistance = distance;
      }
    }
    return best;
  }
} // namespace vexo
