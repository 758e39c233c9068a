#ifndef VEXOCOLLECTIONWRITER_H
#define VEXOCOLLECTIONWRITER_H

#include <cstddef>
#include <string>
#include <vector>

#include "vexocollectionreader.h"
#include "vexodatacollection.h"

namespace vexo
{
  /** Texts of the writer's messages. */
  constexpr const char *CollectionWriterFileVersionLine = "<!-- VEXO - DataCollection - File Version 1.0 --> ";
  constexpr const char *CollectionWriterIllFormedText = "vexo::CollectionWriter::SaveCollectionToFolder: Container is illformed. Aborting";
  constexpr const char *CollectionWriterNameText = "vexo::CollectionWriter: not a plain file or folder name: \"";
  constexpr const char *CollectionWriterControlText = "vexo::CollectionWriter: a control character in \"";
  constexpr const char *CollectionWriterSameFileText = "vexo::CollectionWriter: two items would be written to ";
  constexpr const char *CollectionWriterOutsideText = "vexo::CollectionWriter: a link leads outside the folder of the collection file: ";
  constexpr const char *CollectionWriterNoXmlFileText = "vexo::CollectionWriter: no collection file to resolve or write ";
  constexpr const char *CollectionWriterWriteText = "vexo::CollectionWriter: cannot write ";
  constexpr const char *CollectionWriterNewFileText = "No relative stored path for item ";
  constexpr const char *CollectionWriterCaughtText = "Caught exception: ";

  /** Writes data-collection XML files. A collection in memory must have the reader's shape (root,
   *  sub-collections, data groups, images); its sub-collection, data group and item names become
   *  folder and file names below the XML file's folder F and must each be one plain name. Shape,
   *  names and paths are checked before anything is written: on a failure the operation logs an
   *  error, returns false and writes nothing. The XML file is written whole or not at all. */
  class CollectionWriter
  {
  public:
    /** Saves every image (whose name `itemFilter` holds, when it is not empty) as
     *  F/SUB/DATA/SUB_DATA_ITEM.nrrd and writes the XML file linking them. False also when an image
     *  cannot be saved (the others are saved and the XML written all the same). */
    static bool ExportCollectionToFolder(DataCollection *collection, std::string xmlFile, std::vector<std::string> itemFilter);
    static bool ExportCollectionToFolder(DataCollection *collection, std::string xmlFile);
    /** Whether the name can be one folder or file name of the export: not empty, "." or "..", no
     *  "/" or backslash, no control character. */
    static bool IsPlainName(const std::string &name);
    /** The first sub-collection, data element or item name (of the items `itemFilter` selects; all
     *  when it is empty) that the export would refuse, as "the data element \"a/b\" in \"P1\"";
     *  empty when there is none. Lets a caller refuse a collection before it computes what it would
     *  export. */
    static std::string UnexportableName(DataCollection *collection, const std::vector<std::string> &itemFilter);
    /** Whether `path`, its links followed, lies inside `folder` (itself with links followed), as
     *  every folder and file of an export must. For a caller that moves exported files into place. */
    static bool ResolvesInside(const std::string &path, const std::string &folder);
    /** As the export, except that an image with a relative stored path is written back over the
     *  file it was read from (that path below the folder of the collection's own XML file); an image
     *  without one gets a new file below F, with a warning. An empty `xmlFile` rewrites the
     *  collection's own XML file. */
    static bool SaveCollection(DataCollection *collection, std::vector<std::string> itemFilter, std::string xmlFile = "");

    /** Writes a collection file for the image series of the sub-folders of `rootFolder` (each
     *  followed by `subPath`): one sub-collection per sub-folder with series files, one data group
     *  per time step. Links are relative to the XML file's folder. False when the file cannot be
     *  written or a file name holds a control character. */
    static bool FolderToXml(std::string rootFolder, std::string subPath, std::string xmlFile, std::vector<std::string> suffixes, std::vector<std::string> seriesNames);
    /** Writes a collection file for the series of one folder: the time steps from `startIndex` on,
     *  each followed by the one closest to `months` months later (a month counted as 30 days),
     *  until no later one is left. */
    static bool SingleFolderToXml(std::string folder,
                                  std::string xmlFile,
                                  std::vector<std::string> suffixes,
                                  std::vector<std::string> seriesNames,
                                  bool tenCharacterDates,
                                  int startIndex,
                                  float months);

  private:
    /** The time step after `index` whose date lies closest to `months` months after the date of
     *  step `index`; 0 when there is none. */
    static std::size_t GetIndexForinXMonths(const CollectionReader::FileListType &fileLists,
                                            float months,
                                            std::size_t index,
                                            const std::vector<std::string> &suffixes,
                                            bool tenCharacterDates);
  };
} // namespace vexo

#endif
