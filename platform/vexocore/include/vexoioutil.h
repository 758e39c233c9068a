#ifndef VEXOIOUTIL_H
#define VEXOIOUTIL_H

#include <memory>
#include <string>
#include <vector>

#include "vexobasedata.h"
#include "vexoifilereader.h"

namespace vexo
{
  /** The readers that can load one path, best first, and the one chosen to read it. Each entry
   *  holds its own clone of the registered reader, with the input already set. */
  class VEXOCORE_EXPORT FileReaderSelector
  {
  public:
    /** What a reader options callback sees of one candidate reader. */
    struct Item
    {
      long serviceId = -1;
      std::string description;
      std::string mimeTypeName;
      std::string category;
      /** The extension through which the reader was found; empty when found by content. */
      std::string extension;
      IFileIO::ConfidenceLevel confidence = IFileIO::Unsupported;
    };

    FileReaderSelector();
    ~FileReaderSelector();
    FileReaderSelector(FileReaderSelector &&) noexcept;
    FileReaderSelector &operator=(FileReaderSelector &&) noexcept;

    /** The candidates, best first: longest matching extension, then confidence, then service
     *  ranking and registration order. */
    std::vector<Item> Get() const;
    /** The chosen candidate; an Item with serviceId -1 when none is chosen. */
    Item GetSelected() const;
    long GetSelectedId() const;
    /** Chooses the candidate with this service id; an id that is not a candidate clears the
     *  choice and gives false. */
    bool Select(long serviceId);

  private:
    friend class IOUtil;
    /** Adds a candidate; the first one added is chosen. */
    void Add(const Item &item, std::unique_ptr<IFileReader> reader);
    /** The clone of the chosen candidate, or null. */
    IFileReader *GetSelectedReader() const;

    struct Entry;
    std::vector<Entry> m_Entries;
    long m_Selected = -1;
  };

  /** Loading and saving of data objects through the registered file reader and writer services. */
  class VEXOCORE_EXPORT IOUtil
  {
  public:
    /** What a reader options callback is given for one load. */
    struct LoadInfo
    {
      explicit LoadInfo(const std::string &path) : m_Path(path) {}
      std::string m_Path;
      FileReaderSelector m_ReaderSelector;
    };

    /** Lets the caller of Load choose among the candidate readers (LoadInfo::m_ReaderSelector)
     *  before the file is read. Returning false cancels the load: nothing is read and Load gives
     *  an empty list. */
    class VEXOCORE_EXPORT ReaderOptionsFunctorBase
    {
    public:
      virtual ~ReaderOptionsFunctorBase();
      virtual bool operator()(LoadInfo &loadInfo) const = 0;
    };

    /** Reads the file or folder at `path` with the best registered reader (or the one the callback
     *  chooses) and returns the data objects it holds, in the reader's order. Throws
     *  vexo::Exception naming the path and the reason when the path does not exist, no reader
     *  handles it or reading fails. */
    static std::vector<BaseData::Pointer> Load(const std::string &path, const ReaderOptionsFunctorBase *optionsCallback = nullptr);

    /** The first object Load gives, as a T (null when it is none). Throws std::out_of_range when
     *  Load gives no object. */
    template <typename T>
    static typename T::Pointer Load(const std::string &path, const ReaderOptionsFunctorBase *optionsCallback = nullptr)
    {
      const std::vector<BaseData::Pointer> loaded = Load(path, optionsCallback);
      return typename T::Pointer(dynamic_cast<T *>(loaded.at(0).GetPointer()));
    }

    /** Writes `data` to `path` with the registered writer that accepts the data with the highest
     *  confidence among those whose mime type has the path's extension (the longest such
     *  extension). A writer is used only with the extensions its mime type lists, also one whose
     *  check looks at the data alone (the planar-figure writer: ".pf" only), so data that no writer
     *  of the extension takes is refused. The files are written into a temporary folder beside the
     *  target and then moved into place, so a failed save leaves neither a partial file nor a
     *  damaged older file behind. Throws vexo::Exception naming the path and the reason. */
    static void Save(const BaseData *data, const std::string &path);

    /** The extension of `path` that a registered writer lists, as Save matches them (the longest;
     *  ".nii.gz" for "ct.nii.gz"), with its dot; empty when no writer lists one, and then Save
     *  refuses data of every kind. Which kind a writer of the extension takes is not known by the
     *  name (WriterProblem asks them). */
    static std::string WriterExtension(const std::string &path);

    /** Empty when Save finds a writer that takes `data` for `path` (the same search, nothing is
     *  written); otherwise why not, as Save's message gives it after the path. A writer found may
     *  still fail when it writes (an image of a pixel type its format does not hold). */
    static std::string WriterProblem(const BaseData *data, const std::string &path);
  };
} // namespace vexo

#endif
