#ifndef VEXOCOLLECTIONREADER_H
#define VEXOCOLLECTIONREADER_H

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "vexodatacollection.h"

namespace vexo
{
  /** Texts of the reader's errors and warnings. */
  constexpr const char *CollectionReaderParseErrorText = "Cannot read the data collection file ";
  constexpr const char *CollectionReaderLinkText = "\" has no link relative to the data collection file: \"";
  constexpr const char *CollectionReaderUnknownTagText = "Malformed description ? --  unknown tag: ";
  constexpr const char *CollectionReaderMisplacedTagText = "Malformed description ? --  tag outside its parent: ";
  constexpr const char *CollectionReaderNotLoadedText = "File could not be loaded: ";
  constexpr const char *CollectionFolderMissingText = "Folder does not exist.";
  constexpr const char *CollectionSeriesLengthText = "Series contain different number of images. Loading aborting.";
  constexpr const char *CollectionNoFilesText = "No files found. Fatal.";

  namespace detail
  {
    class CollectionXmlParser;
  }

  /** Reads data-collection XML files into collection trees: the "col" element becomes the root
   *  collection, its "subcol" elements sub-collections, their "data" elements data groups and their
   *  "item" elements the images, loaded from their links relative to the XML file's folder. Filters
   *  on sub-collection ids, data ids and item names select what is read; sub-collections and data
   *  groups without any image are left out. Also builds collections from folders of image series. */
  class CollectionReader
  {
  public:
    /** One list of file paths per series, position t of each list belonging to time step t. */
    using FileListType = std::vector<std::vector<std::string>>;

    CollectionReader();
    virtual ~CollectionReader();
    CollectionReader(const CollectionReader &) = delete;
    CollectionReader &operator=(const CollectionReader &) = delete;

    /** Parses the file and returns the root collection (null when the file has no "col" element),
     *  whose XML file is `xmlFile` as given. Each load starts afresh; a tree returned earlier stays
     *  as it is. A missing or malformed file, or an item with an empty or absolute link, throws
     *  vexo::Exception; so do the image loader's failures. */
    DataCollection::Pointer LoadCollection(const std::string &xmlFile);

    /** Only items of these names are loaded; empty: all. */
    void SetDataItemNames(std::vector<std::string> names);
    /** Only "data" elements of these ids are read; empty: all. */
    void AddDataElementIds(std::vector<std::string> ids);
    void ClearDataElementIds();
    /** Only "subcol" elements of these ids are read; empty: all. */
    void AddSubColIds(std::vector<std::string> ids);
    void ClearSubColIds();
    /** Releases the collections of the last load; filters stay. */
    void Clear();

    /** The files of `folder` whose names end in each suffix, sorted by name with case ignored.
     *  Paired by the first suffix, the other series are found by exchanging that suffix, and a
     *  missing file leaves an empty entry. Without pairing, every series must have as many files as
     *  the first. No list at all for a missing folder or series of different lengths. */
    static FileListType GenerateFileLists(std::string folder, std::vector<std::string> suffixes, bool pairByFirstSuffix);
    /** The lists without the time steps at which some series has no file. */
    static FileListType SanitizeFileList(FileListType fileLists);
    /** A collection named after the first file, with one collection per time step (held under its
     *  date, YYYY-MM-DD, with the path "--") holding the loaded image of each series under the
     *  series name. Null when no file list results. */
    static DataCollection::Pointer FolderToCollection(std::string folder,
                                                      std::vector<std::string> suffixes,
                                                      std::vector<std::string> seriesNames,
                                                      bool pairByFirstSuffix);

  protected:
    virtual void StartElement(const char *name, const char **atts);
    virtual void EndElement(const char *name);

  private:
    friend class detail::CollectionXmlParser;

    enum class Tag
    {
      Col,
      SubCol,
      Data,
      Item,
      Unknown,
      Skipped
    };
    struct OpenTag
    {
      Tag tag;
      bool accepted;
    };

    /** The innermost open "col", "subcol", "data" or "item", or Unknown when none is open. */
    Tag Parent() const;
    void StartItem(const char **atts);

    DataCollection::Pointer m_DataCollection;
    DataCollection::Pointer m_SubCollection;
    DataCollection::Pointer m_DataGroup;
    std::vector<std::string> m_SubColIds;
    std::vector<std::string> m_DataElementIds;
    std::vector<std::string> m_ItemNames;
    bool m_SkipSubCollection = false;
    bool m_SkipData = false;
    std::filesystem::path m_BaseFolder;
    std::string m_XmlFile;
    std::vector<OpenTag> m_OpenTags;
  };
} // namespace vexo

#endif
