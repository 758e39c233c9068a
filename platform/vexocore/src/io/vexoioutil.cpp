#include "vexoioutil.h"

#include "vexocustommimetype.h"
#include "vexoexception.h"
#include "vexoifilewriter.h"
#include "vexoregularfile.h"
#include "vexoreplacedtext.h"

#include <usserviceregistry.h>

#include <itkMacro.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vexo
{
  struct FileReaderSelector::Entry
  {
    Item item;
    std::unique_ptr<IFileReader> reader;
  };

  FileReaderSelector::FileReaderSelector() = default;
  FileReaderSelector::~FileReaderSelector() = default;
  FileReaderSelector::FileReaderSelector(FileReaderSelector &&) noexcept = default;
  FileReaderSelector &FileReaderSelector::operator=(FileReaderSelector &&) noexcept = default;

  std::vector<FileReaderSelector::Item> FileReaderSelector::Get() const
  {
    std::vector<Item> items;
    for (const Entry &entry : m_Entries)
      items.push_back(entry.item);
    return items;
  }

  FileReaderSelector::Item FileReaderSelector::GetSelected() const
  {
    for (const Entry &entry : m_Entries)
      if (entry.item.serviceId == m_Selected)
        return entry.item;
    return Item();
  }

  long FileReaderSelector::GetSelectedId() const { return m_Selected; }

  bool FileReaderSelector::Select(long serviceId)
  {
    for (const Entry &entry : m_Entries)
      if (entry.item.serviceId == serviceId)
      {
        m_Selected = serviceId;
        return true;
      }
    m_Selected = -1;
    return false;
  }

  void FileReaderSelector::Add(const Item &item, std::unique_ptr<IFileReader> reader)
  {
    if (m_Entries.empty())
      m_Selected = item.serviceId;
    m_Entries.push_back(Entry{item, std::move(reader)});
  }

  IFileReader *FileReaderSelector::GetSelectedReader() const
  {
    for (const Entry &entry : m_Entries)
      if (entry.item.serviceId == m_Selected)
        return entry.reader.get();
    return nullptr;
  }

  IOUtil::ReaderOptionsFunctorBase::~ReaderOptionsFunctorBase() = default;

  namespace
  {
    /** The reason an exception gives, without the source location ITK puts before it. */
    std::string ReasonOf(const std::exception &error)
    {
      if (const auto *itkError = dynamic_cast<const itk::ExceptionObject *>(&error))
        return itkError->GetDescription();
      return error.what();
    }

    /** One registered service asked about one path: its clone, confidence and matched extension. */
    template <class Service>
    struct Candidate
    {
      long serviceId;
      std::string extension;
      IFileIO::ConfidenceLevel confidence;
      std::unique_ptr<Service> clone;
    };

    /** Clones every registered service that `matches`, lets `prepare` give the clone its input and
     *  keeps those that accept it, best first: longest extension, then confidence, then the
     *  registry's order (ranking, then registration). Checks that throw count as refusals; their
     *  reasons are collected. */
    template <class Service, class Match, class Prepare>
    std::vector<Candidate<Service>> Candidates(Match matches, Prepare prepare, bool &anyMatched, std::string &refusals)
    {
      std::vector<Candidate<Service>> candidates;
      us::ServiceRegistry &registry = us::ServiceRegistry::Instance();
      for (const auto &reference : registry.template GetServiceReferences<Service>())
      {
        Service *service = registry.GetService(reference);
        if (service == nullptr)
          continue;
        std::string extension;
        if (!matches(*service, extension))
          continue;
        anyMatched = true;
        std::unique_ptr<Service> clone(service->Clone());
        prepare(*clone);
        IFileIO::ConfidenceLevel confidence = IFileIO::Unsupported;
        try
        {
          confidence = clone->GetConfidenceLevel();
        }
        catch (const std::exception &error)
        {
          refusals += "; \"" + clone->GetDescription() + "\": " + ReasonOf(error);
        }
        if (confidence != IFileIO::Unsupported)
          candidates.push_back({reference.GetServiceId(), extension, confidence, std::move(clone)});
      }
      std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate<Service> &a, const Candidate<Service> &b) {
        if (a.extension.size() != b.extension.size())
          return a.extension.size() > b.extension.size();
        return a.confidence > b.confidence;
      });
      return candidates;
    }

    bool IsDirectory(const std::string &path)
    {
      std::error_code error;
      return fs::is_directory(path, error);
    }

    std::string ExtensionText(const std::string &path)
    {
      const std::string extension = fs::path(path).extension().string();
      return extension.empty() ? std::string("files without an extension") : "the extension \"" + extension + "\"";
    }

    /** A folder for the files of one save, beside the target so that moving them is a rename. */
    fs::path MakeTemporaryFolder(const fs::path &folder, const std::string &path)
    {
      std::string pattern = (folder / ".vexo-save-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr)
      {
        const int error = errno;
        vexoThrow() << "Cannot save \"" << path << "\": cannot create a temporary folder in \"" << folder.string()
                    << "\": " << std::strerror(error);
      }
      return fs::path(pattern);
    }

    /** Moves what the writer produced into the target's folder, the target itself last, so that it
     *  appears only once the files it refers to (a detached header's data file) are in place. */
    void MoveIntoPlace(const fs::path &temporary, const fs::path &folder, const fs::path &fileName)
    {
      std::vector<fs::path> produced;
      for (const fs::directory_entry &entry : fs::directory_iterator(temporary))
        produced.push_back(entry.path());
      if (produced.empty())
        vexoThrow() << "the writer produced no file";
      std::stable_partition(produced.begin(), produced.end(), [&](const fs::path &file) { return file.filename() != fileName; });
      for (const fs::path &file : produced)
        fs::rename(file, folder / file.filename());
    }
  } // namespace

  std::vector<BaseData::Pointer> IOUtil::Load(const std::string &path, const ReaderOptionsFunctorBase *optionsCallback)
  {
    if (path.empty())
      vexoThrow() << "Cannot load: no file name given";
    std::error_code error;
    if (!fs::exists(path, error))
      vexoThrow() << "Cannot load \"" << path << "\": no such file or folder";
    // Before any reader looks into it: the readers and their libraries open files by name, and a
    // named pipe that nobody writes, a socket or a device would block them or never end.
    const bool directory = IsDirectory(path);
    const std::string problem = directory ? std::string() : RegularFileProblem(path);
    if (!problem.empty())
      vexoThrow() << "Cannot load \"" << path << "\": it " << problem;

    // Extensions decide first; readers that recognise content (DICOM files and folders) are asked
    // only when no reader takes the path by its extension. Folders have no extension.
    bool anyMatched = false;
    std::string refusals;
    auto prepare = [&path](IFileReader &reader) { reader.SetInput(path); };
    std::vector<Candidate<IFileReader>> candidates;
    if (!directory)
      candidates = Candidates<IFileReader>(
        [&path](const IFileReader &reader, std::string &extension) {
          extension = reader.GetMimeType().GetMatchingExtension(path);
          return !extension.empty();
        },
        prepare,
        anyMatched,
        refusals);
    if (candidates.empty())
      candidates = Candidates<IFileReader>(
        [&path](const IFileReader &reader, std::string &) { return reader.GetMimeType().AppliesByContent(path); },
        prepare,
        anyMatched,
        refusals);
    if (candidates.empty())
    {
      if (!anyMatched)
        vexoThrow() << "Cannot load \"" << path << "\": no reader for " << (directory ? std::string("this folder") : ExtensionText(path));
      vexoThrow() << "Cannot load \"" << path << "\": no reader accepts it" << refusals;
    }

    LoadInfo loadInfo(path);
    for (Candidate<IFileReader> &candidate : candidates)
    {
      FileReaderSelector::Item item;
      item.serviceId = candidate.serviceId;
      item.description = candidate.clone->GetDescription();
      item.mimeTypeName = candidate.clone->GetMimeType().GetName();
      item.category = candidate.clone->GetMimeType().GetCategory();
      item.extension = candidate.extension;
      item.confidence = candidate.confidence;
      loadInfo.m_ReaderSelector.Add(item, std::move(candidate.clone));
    }
    if (optionsCallback != nullptr && !(*optionsCallback)(loadInfo))
      return {};

    IFileReader *reader = loadInfo.m_ReaderSelector.GetSelectedReader();
    if (reader == nullptr)
      vexoThrow() << "Cannot load \"" << path << "\": no reader was chosen among the " << candidates.size() << " that accept it";
    try
    {
      return reader->Read();
    }
    catch (const std::exception &readError)
    {
      vexoThrow() << "Cannot load \"" << path << "\" with the reader \"" << reader->GetDescription() << "\": " << ReasonOf(readError);
    }
  }

  namespace
  {
    /** The writers Save may use for `data` at `path`, best first: those of the path's extension
     *  that take the data. A writer whose check looks at the data only is still asked only for its
     *  own extensions: a planar figure saved as "f.nrrd" would otherwise be XML under an image's
     *  name. When there is none, `problem` says why (the text after the path in Save's message). */
    std::vector<Candidate<IFileWriter>> WriterCandidates(const BaseData *data, const std::string &path, std::string &problem)
    {
      bool anyMatched = false;
      std::string refusals;
      auto prepare = [&](IFileWriter &writer) {
        writer.SetInput(data);
        writer.SetOutputLocation(path);
      };
      std::vector<Candidate<IFileWriter>> candidates = Candidates<IFileWriter>(
        [&path](const IFileWriter &writer, std::string &extension) {
          extension = writer.GetMimeType().GetMatchingExtension(path);
          return !extension.empty();
        },
        prepare,
        anyMatched,
        refusals);
      if (candidates.empty())
        problem = "no writer for " + ExtensionText(path) + (anyMatched ? " accepts it" + refusals : std::string());
      return candidates;
    }
  } // namespace

  void IOUtil::Save(const BaseData *data, const std::string &path)
  {
    if (path.empty())
      vexoThrow() << "Cannot save: no file name given";
    if (data == nullptr)
      vexoThrow() << "Cannot save \"" << path << "\": no data given";
    if (IsDirectory(path))
      vexoThrow() << "Cannot save \"" << path << "\": it is a folder";

    std::string problem;
    std::vector<Candidate<IFileWriter>> candidates = WriterCandidates(data, path, problem);
    if (candidates.empty())
      vexoThrow() << "Cannot save " << data->GetNameOfClass() << " data to \"" << path << "\": " << problem;
    IFileWriter &writer = *candidates.front().clone;

    const fs::path target(path);
    const FolderCheck check = CheckFolderOfFile(path);
    const fs::path &folder = check.folder;
    if (check.missing)
      vexoThrow() << "Cannot save \"" << path << "\": the folder \"" << folder.string() << "\" does not exist";
    if (!check.problem.empty())
      vexoThrow() << "Cannot save \"" << path << "\": \"" << folder.string() << "\" " << check.problem;
    std::error_code error;

    const fs::path temporary = MakeTemporaryFolder(folder, path);
    const fs::path written = temporary / target.filename();
    try
    {
      writer.SetOutputLocation(written.string());
      writer.Write();
      MoveIntoPlace(temporary, folder, target.filename());
    }
    catch (const std::exception &writeError)
    {
      fs::remove_all(temporary, error);
      // The writer knows only the temporary file; the user knows the path.
      const std::string reason = detail::ReplacedAll(detail::ReplacedAll(ReasonOf(writeError), written.string(), path), temporary.string(), folder.string());
      vexoThrow() << "Cannot save \"" << path << "\" with the writer \"" << writer.GetDescription() << "\": " << reason;
    }
    catch (...)
    {
      fs::remove_all(temporary, error);
      throw;
    }
    fs::remove_all(temporary, error);
  }

  std::string IOUtil::WriterExtension(const std::string &path)
  {
    std::string longest;
    us::ServiceRegistry &registry = us::ServiceRegistry::Instance();
    for (const auto &reference : registry.GetServiceReferences<IFileWriter>())
      if (const IFileWriter *writer = registry.GetService(reference))
      {
        const std::string extension = writer->GetMimeType().GetMatchingExtension(path);
        if (extension.size() > longest.size())
          longest = extension;
      }
    return longest.empty() ? longest : "." + longest;
  }

  std::string IOUtil::WriterProblem(const BaseData *data, const std::string &path)
  {
    if (data == nullptr)
      return "no data given";
    std::string problem;
    WriterCandidates(data, path, problem);
    return problem;
  }
} // namespace vexo
