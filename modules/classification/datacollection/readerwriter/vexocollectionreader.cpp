/*
 * Builds trees of DataCollection objects with loaded images as leaves, either from an XML
 * description or from a folder of image series. For XML, LoadCollection resets the state and runs
 * the parser, which hands each start and end tag back to the reader; a stack of open tags decides
 * where an element may stand. Sub-collections and data groups are created at their start tag but
 * attached to their parent only at their end tag, when it is known whether they hold anything. The
 * folder route is a chain of static functions that list, sanitize and load files without touching
 * the reader's state.
 */
#include "vexocollectionreader.h"

#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkXMLParser.h>
#include <vtk_expat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "quolog.h"
#include "vexocollectionfilenames.h"
#include "vexoexception.h"
#include "vexoioutil.h"
#include "vexoregularfile.h"

namespace fs = std::filesystem;

namespace vexo
{
  namespace detail
  {
    /** VTK's event-driven parser, handing each element to the reader. An exception of the reader
     *  stops the parse instead of crossing the parser's C code; Parse() rethrows it. */
    class CollectionXmlParser : public vtkXMLParser
    {
    public:
      static CollectionXmlParser *New();
      vtkTypeMacro(CollectionXmlParser, vtkXMLParser);

      // Stream and reader are borrowed for this call only. Both pointers are reset before a stored
      // exception is rethrown, so the parser keeps no dangling pointer on either way out.
      void Parse(std::istream &stream, CollectionReader &reader)
      {
        m_Reader = &reader;
        m_Failure = nullptr;
        m_Error.clear();
        this->SetStream(&stream);
        const int parsed = vtkXMLParser::Parse();
        this->SetStream(nullptr);
        m_Reader = nullptr;
        if (m_Failure)
          std::rethrow_exception(m_Failure);
        // Parsing can fail without an XML error having been reported; callers judge success by an
        // empty message, so one is supplied here.
        if (!parsed && m_Error.empty())
          m_Error = "the stream cannot be read";
      }

      /** The parser's message when the last parse failed, empty when it succeeded. */
      const std::string &GetError() const { return m_Error; }

    protected:
      CollectionXmlParser() = default;
      ~CollectionXmlParser() override = default;

      void StartElement(const char *name, const char **atts) override
      {
        this->Guarded([&] { m_Reader->StartElement(name, atts); });
      }
      void EndElement(const char *name) override
      {
        this->Guarded([&] { m_Reader->EndElement(name); });
      }
      void ReportXmlParseError() override
      {
        auto *parser = static_cast<XML_Parser>(this->Parser);
        // A stop requested by Guarded also arrives here as an error. Its real cause is the stored
        // exception, so no parser message is written over it.
        if (m_Failure || XML_GetErrorCode(parser) == XML_ERROR_ABORTED)
          return;
        std::ostringstream text;
        text << "line " << XML_GetCurrentLineNumber(parser) << ", column " << XML_GetCurrentColumnNumber(parser) << ": "
             << XML_ErrorString(XML_GetErrorCode(parser));
        m_Error = text.str();
      }

    private:
      // Runs one callback and keeps its exception, since unwinding through expat's C frames is not
      // allowed.
      template <typename F>
      void Guarded(F handle)
      {
        // Expat may still deliver callbacks after a stop, such as the end tag of an empty element,
        // and these must not reach a reader that has failed halfway through an element.
        if (m_Failure)
          return;
        try
        {
          handle();
        }
        catch (...)
        {
          m_Failure = std::current_exception();
          // XML_FALSE makes the stop final instead of a suspension that could be resumed.
          XML_StopParser(static_cast<XML_Parser>(this->Parser), XML_FALSE);
        }
      }

      CollectionReader *m_Reader = nullptr;
      // The first exception from the reader; while it is set, further elements are ignored.
      std::exception_ptr m_Failure;
      std::string m_Error;
    };

    vtkStandardNewMacro(CollectionXmlParser);
  } // namespace detail

  namespace
  {
    const std::string ColTag = "col";
    const std::string SubColTag = "subcol";
    const std::string DataTag = "data";
    const std::string ItemTag = "item";
    const std::string NameAttribute = "name";
    const std::string IdAttribute = "id";
    const std::string LinkAttribute = "link";

    /** The value of the first attribute of that name, or "". */
    std::string ReadXMLStringAttribut(const std::string &attributeName, const char **atts)
    {
      // Expat passes names and values alternately with a null at the end: for {"name", "A", "id",
      // "3", null}, a search for "id" matches at i = 2 and returns "3".
      for (std::size_t i = 0; atts != nullptr && atts[i] != nullptr && atts[i + 1] != nullptr; i += 2)
      {
        if (attributeName == atts[i])
          return atts[i + 1];
      }
      return std::string();
    }

    // An empty filter lets every value through; otherwise the match is exact, case included.
    bool Selects(const std::vector<std::string> &filter, const std::string &value)
    {
      return filter.empty() || std::find(filter.begin(), filter.end(), value) != filter.end();
    }

    /** The visible files of `folder` whose names end in `suffix` (case ignored), as absolute paths,
     *  sorted by name with case ignored. */
    std::vector<std::string> ListFiles(const std::string &folder, const std::string &suffix)
    {
      const std::string lowerSuffix = detail::LowerCase(suffix);
      // The path as second member settles the order of names that differ only in case, so the
      // result does not depend on the order in which the directory is read.
      std::vector<std::pair<std::string, std::string>> found; // lower-case name, path
      for (const fs::directory_entry &entry : fs::directory_iterator(folder))
      {
        const std::string name = entry.path().filename().string();
        const std::string lowerName = detail::LowerCase(name);
        // The length test has to come before compare: with a name shorter than the suffix, the
        // unsigned subtraction would wrap around and compare would throw.
        if (name[0] == '.' || !entry.is_regular_file() || lowerName.size() < lowerSuffix.size() ||
            lowerName.compare(lowerName.size() - lowerSuffix.size(), lowerSuffix.size(), lowerSuffix) != 0)
          continue;
        found.emplace_back(lowerName, fs::absolute(entry.path()).lexically_normal().generic_string());
      }
      std::sort(found.begin(), found.end());
      std::vector<std::string> paths;
      for (auto &file : found)
        paths.push_back(std::move(file.second));
      return paths;
    }
  } // namespace

  CollectionReader::CollectionReader() = default;

  CollectionReader::~CollectionReader() { this->Clear(); }

  void CollectionReader::SetDataItemNames(std::vector<std::string> names) { m_ItemNames = std::move(names); }
  // Ids add up over several calls, whereas SetDataItemNames replaces its list.
  void CollectionReader::AddDataElementIds(std::vector<std::string> ids) { m_DataElementIds.insert(m_DataElementIds.end(), ids.begin(), ids.end()); }
  void CollectionReader::ClearDataElementIds() { m_DataElementIds.clear(); }
  void CollectionReader::AddSubColIds(std::vector<std::string> ids) { m_SubColIds.insert(m_SubColIds.end(), ids.begin(), ids.end()); }
  void CollectionReader::ClearSubColIds() { m_SubColIds.clear(); }

  // Drops only the reader's own references; a tree already returned lives on through the caller's
  // pointer.
  void CollectionReader::Clear()
  {
    m_DataGroup = nullptr;
    m_SubCollection = nullptr;
    m_DataCollection = nullptr;
  }

  DataCollection::Pointer CollectionReader::LoadCollection(const std::string &xmlFile)
  {
    this->Clear();
    m_SkipSubCollection = false;
    m_SkipData = false;
    // A load that ended in an exception leaves its open tags behind, and they would give the next
    // file's elements wrong parents.
    m_OpenTags.clear();
    m_XmlFile = xmlFile;
    // The path is made absolute first because a bare file name has an empty parent path; this way
    // its links resolve against the working directory.
    m_BaseFolder = fs::absolute(xmlFile).parent_path();

    RegularFileStream stream(xmlFile);
    if (!stream)
      vexoThrow() << CollectionReaderParseErrorText << "\"" << xmlFile << "\": it "
                  << (stream.IsNotRegularFile() ? stream.Problem() : std::string("cannot be opened"));
    vtkNew<detail::CollectionXmlParser> parser;
    parser->Parse(stream, *this);
    if (!parser->GetError().empty())
      vexoThrow() << CollectionReaderParseErrorText << "\"" << xmlFile << "\": " << parser->GetError();

    if (m_DataCollection.IsNotNull())
      m_DataCollection->SetXMLFile(xmlFile);
    return m_DataCollection;
  }

  // Unknown elements are looked through, so a "subcol" wrapped in an unrecognised tag inside "col"
  // still finds Col as its parent.
  CollectionReader::Tag CollectionReader::Parent() const
  {
    for (auto open = m_OpenTags.rbegin(); open != m_OpenTags.rend(); ++open)
    {
      if (open->tag != Tag::Unknown)
        return open->tag;
    }
    return Tag::Unknown;
  }

  // Pushes exactly one entry for each element it finishes handling, whether accepted, filtered
  // out, unknown or misplaced. EndElement pops one entry per end tag and relies on that balance.
  void CollectionReader::StartElement(const char *name, const char **atts)
  {
    // Everything inside a misplaced element is passed over with it.
    if (!m_OpenTags.empty() && m_OpenTags.back().tag == Tag::Skipped)
    {
      m_OpenTags.push_back({Tag::Skipped, false});
      return;
    }
    const Tag parent = this->Parent();
    // Returns true after logging the tag and pushing the Skipped entry itself, so the caller must
    // return without pushing another.
    const auto misplaced = [&](Tag expectedParent) {
      if (parent == expectedParent)
        return false;
      quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, "vexo::CollectionReader::StartElement") << CollectionReaderMisplacedTagText << name;
      m_OpenTags.push_back({Tag::Skipped, false});
      return true;
    };

    if (ColTag == name)
    {
      if (misplaced(Tag::Unknown))
        return;
      m_DataCollection = DataCollection::New();
      m_DataCollection->SetName(ReadXMLStringAttribut(NameAttribute, atts));
      m_OpenTags.push_back({Tag::Col, true});
    }
    else if (SubColTag == name)
    {
      if (misplaced(Tag::Col))
        return;
      // Both flags are cleared because they may still hold the outcome of the previous
      // sub-collection.
      m_SkipSubCollection = false;
      m_SkipData = false;
      const std::string subName = ReadXMLStringAttribut(NameAttribute, atts);
      if (Selects(m_SubColIds, ReadXMLStringAttribut(IdAttribute, atts)))
      {
        m_SubCollection = DataCollection::New();
        m_SubCollection->Init(subName);
      }
      else
        m_SkipSubCollection = true;
      // The accepted flag tells EndElement whether this element created a collection. Without it,
      // the end tag of a filtered-out element would act on whatever collection the member still
      // holds.
      m_OpenTags.push_back({Tag::SubCol, !m_SkipSubCollection});
    }
    else if (DataTag == name)
    {
      if (misplaced(Tag::SubCol))
        return;
      bool accepted = false;
      if (!m_SkipSubCollection)
      {
        m_SkipData = !Selects(m_DataElementIds, ReadXMLStringAttribut(IdAttribute, atts));
        if (!m_SkipData)
        {
          m_DataGroup = DataCollection::New();
          m_DataGroup->Init(ReadXMLStringAttribut(NameAttribute, atts));
          accepted = true;
        }
      }
      m_OpenTags.push_back({Tag::Data, accepted});
    }
    else if (ItemTag == name)
    {
      if (misplaced(Tag::Data))
        return;
      // Both flags are needed: inside a skipped sub-collection the "data" branch leaves m_SkipData
      // false.
      const bool accepted = !m_SkipSubCollection && !m_SkipData;
      if (accepted)
        this->StartItem(atts);
      m_OpenTags.push_back({Tag::Item, accepted});
    }
    else
    {
      quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, "vexo::CollectionReader::StartElement") << CollectionReaderUnknownTagText << name;
      m_OpenTags.push_back({Tag::Unknown, false});
    }
  }

  // Runs only inside an accepted "data" of an accepted "subcol", so m_DataGroup and
  // m_SubCollection are both set.
  void CollectionReader::StartItem(const char **atts)
  {
    const std::string link = ReadXMLStringAttribut(LinkAttribute, atts);
    const std::string name = ReadXMLStringAttribut(NameAttribute, atts);
    // The name filter comes before the link check, so a deselected item with an unusable link does
    // not abort the load.
    if (!Selects(m_ItemNames, name))
      return;
    // Joining an absolute link would discard the base folder, and an empty one would name the
    // folder itself.
    if (link.empty() || fs::path(link).is_absolute())
      vexoThrow() << "Item \"" << name << CollectionReaderLinkText << link << "\" in " << m_XmlFile;
    const std::string fullPath = (m_BaseFolder / link).string();
    Image::Pointer image = IOUtil::Load<Image>(fullPath);
    // An empty result is logged and the item left out while the load goes on; an exception from
    // the loader ends the whole load.
    if (image.IsNull())
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, "vexo::CollectionReader::StartElement")
        << CollectionReaderNotLoadedText << fullPath << ". Wihtin Sub-Collection " << m_SubCollection->GetName()
        << ", within " << m_DataGroup->GetName();
      return;
    }
    // The link is stored as written in the XML, not as the resolved full path.
    m_DataGroup->AddData(image.GetPointer(), name, link);
  }

  void CollectionReader::EndElement(const char *)
  {
    if (m_OpenTags.empty())
      return;
    // Taken by value, because a reference into the stack would dangle after the pop.
    const OpenTag closed = m_OpenTags.back();
    m_OpenTags.pop_back();
    if (!closed.accepted)
      return;
    // Inner elements close first, so the size already counts every data group that was kept. An
    // empty sub-collection is dropped by not being attached.
    if (closed.tag == Tag::SubCol && m_SubCollection->Size() > 0)
    {
      m_DataCollection->AddData(m_SubCollection.GetPointer(), m_SubCollection->GetName(), "");
      // The tree now shares the finished object; the member moves on to a new one so that the
      // reader no longer refers to it.
      m_SubCollection = DataCollection::New();
    }
    else if (closed.tag == Tag::Data && m_DataGroup->Size() > 0)
    {
      m_SubCollection->AddData(m_DataGroup.GetPointer(), m_DataGroup->GetName(), "");
      m_DataGroup = DataCollection::New();
    }
  }

  CollectionReader::FileListType CollectionReader::GenerateFileLists(std::string folder, std::vector<std::string> suffixes, bool pairByFirstSuffix)
  {
    // With the error code, a path that cannot be queried counts as a missing folder instead of
    // throwing.
    std::error_code error;
    if (!fs::is_directory(folder, error))
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, "vexo::CollectionReader::GenerateFileLists") << CollectionFolderMissingText;
      return {};
    }
    FileListType fileLists;
    if (pairByFirstSuffix)
    {
      const std::string &first = suffixes.at(0);
      fileLists.resize(suffixes.size());
      for (const std::string &file : ListFiles(folder, first))
      {
        fileLists[0].push_back(file);
        // Cutting by length works although the suffix was matched with case ignored. With suffixes
        // "_A.nrrd" and "_B.nrrd", "p1_a.nrrd" gives the stem "p1" and the candidate "p1_B.nrrd".
        const std::string stem = file.substr(0, file.size() - first.size());
        for (std::size_t j = 1; j < suffixes.size(); ++j)
        {
          const std::string candidate = stem + suffixes[j];
          // The empty entry keeps position t the same time step in every list; SanitizeFileList
          // removes such steps later.
          fileLists[j].push_back(fs::is_regular_file(candidate, error) ? candidate : std::string());
        }
      }
      return fileLists;
    }
    for (const std::string &suffix : suffixes)
    {
      std::vector<std::string> files = ListFiles(folder, suffix);
      // Only the counts are compared; which files share a time step follows from their sorted
      // positions alone.
      if (!fileLists.empty() && files.size() != fileLists[0].size())
      {
        quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, "vexo::CollectionReader::GenerateFileLists") << CollectionSeriesLengthText;
        return {};
      }
      fileLists.push_back(std::move(files));
    }
    return fileLists;
  }

  CollectionReader::FileListType CollectionReader::SanitizeFileList(FileListType fileLists)
  {
    if (fileLists.empty())
      return fileLists;
    const char *function = "vexo::CollectionReader::SanitizeFileList";
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, function) << "Modalities " << fileLists.size();
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, function) << "TimeSteps " << fileLists[0].size();
    if (fileLists[0].empty())
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, function) << CollectionNoFilesText;

    // The set holds each index once and in ascending order, which the removal below depends on.
    std::set<std::size_t> marked;
    for (std::size_t t = 0; t < fileLists[0].size(); ++t)
    {
      for (const auto &list : fileLists)
      {
        if (t >= list.size() || list[t].empty())
        {
          quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, function) << "Marked Index " << t << " for removal.";
          marked.insert(t);
          break;
        }
      }
    }
    // Removal runs from the highest index down, since erasing shifts later entries. For marks 1
    // and 3, erasing 1 first would move entry 3 to position 2, and the next erase would hit the
    // former entry 4.
    for (auto t = marked.rbegin(); t != marked.rend(); ++t)
    {
      for (auto &list : fileLists)
      {
        if (*t < list.size())
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(*t));
      }
    }
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, function) << "Time Steps after sanitizing: " << fileLists[0].size();
    return fileLists;
  }

  DataCollection::Pointer CollectionReader::FolderToCollection(std::string folder,
                                                               std::vector<std::string> suffixes,
                                                               std::vector<std::string> seriesNames,
                                                               bool pairByFirstSuffix)
  {
    const FileListType fileLists = SanitizeFileList(GenerateFileLists(folder, suffixes, pairByFirstSuffix));
    if (fileLists.empty())
      return nullptr;

    DataCollection::Pointer root = DataCollection::New();
    // For "P1_YYYYMMDD_T1.nrrd" and the suffix "_T1.nrrd", 8 suffix characters plus 9 for
    // separator and date are cut from 19, leaving "P1".
    root->SetName(detail::GetNameFromFile(fileLists.at(0).at(0), suffixes.at(0), false));
    for (std::size_t t = 0; t < fileLists[0].size(); ++t)
    {
      DataCollection::Pointer timeStep = DataCollection::New();
      for (std::size_t j = 0; j < suffixes.size(); ++j)
      {
        const std::string &file = fileLists.at(j).at(t);
        Image::Pointer image = IOUtil::Load<Image>(file);
        // Series names go with suffixes by position; fewer names than suffixes throws
        // std::out_of_range. The stored path is absolute here, unlike the links kept from XML.
        timeStep->AddData(image.GetPointer(), seriesNames.at(j), file);
      }
      // The first series alone supplies the date. Steps with equal dates are all kept, but the
      // name then leads to the last one and the others are reached by index.
      root->AddData(timeStep.GetPointer(), detail::GetDateFromFile(fileLists[0][t], suffixes[0], false), "--");
    }
    return root;
  }
} // namespace vexo
