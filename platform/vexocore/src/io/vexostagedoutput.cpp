/*
 * Lets a run write several output files and show them together at the end. Add checks a target and
 * returns a path in a hidden staging folder inside the target's own folder, where the caller
 * writes the file. Publish then renames the staged files into place and undoes its renames when
 * one fails, while Rollback, also run by the destructor, deletes what was staged. Either way the
 * object is finished afterwards and takes no further outputs. One mutex guards the shared state.
 */
#include "vexostagedoutput.h"

#include "vexoexception.h"
#include "vexoregularfile.h"
#include "vexoreplacedtext.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace vexo
{
  namespace
  {
    /** A new folder made by mkdtemp from `pattern` (ending in XXXXXX); throws with the reason,
     *  naming `shownFolder` as the place. */
    fs::path MakeUniqueFolder(const fs::path &pattern, const std::string &purpose, const fs::path &shownFolder)
    {
      // mkdtemp replaces the X characters in place, so it needs a writable copy, which then holds
      // the real name.
      std::string name = pattern.string();
      if (::mkdtemp(name.data()) == nullptr)
      {
        // Saved at once, as the calls that build the message may change errno.
        const int error = errno;
        vexoThrow() << "cannot create " << purpose << " in \"" << shownFolder.string() << "\": " << std::strerror(error);
      }
      return fs::path(name);
    }

    /** What the file system allows for one name in `folder`. */
    std::size_t LongestName(const fs::path &folder)
    {
      // pathconf gives -1 on an error and also when there is no fixed limit; NAME_MAX serves for
      // both.
      const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
      return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
    }

    // Looks at the entry itself and does not follow links, so a link that points nowhere still
    // counts as existing and is moved aside by Publish.
    bool Exists(const fs::path &path)
    {
      std::error_code error;
      return fs::exists(fs::symlink_status(path, error));
    }
  } // namespace

  struct StagedOutput::State
  {
    struct Folder
    {
      fs::path folder;
      fs::path staging;
    };
    struct Target
    {
      fs::path target;
      fs::path staged;
      // Index into folders, not a pointer, because the vector may reallocate when another folder
      // is added. It is valid until RemoveStagingFolders clears the list.
      std::size_t folder;
    };

    // Guards folders, targets and finished. The helpers below do not lock but rely on the caller
    // holding it; as the mutex is not recursive, the public methods must not call each other while
    // they hold it.
    mutable std::mutex mutex;
    std::vector<Folder> folders;
    std::vector<Target> targets;
    bool finished = false;

    /** The staging folder inside `folder`, made on first use. */
    std::size_t StagingFolderOf(const fs::path &folder)
    {
      // Folders are compared by the file system, not by their spelling, so "out" and "./out" share
      // one staging folder. Staging inside the target folder keeps both on one file system, which
      // rename needs.
      for (std::size_t i = 0; i < folders.size(); ++i)
      {
        std::error_code error;
        if (fs::equivalent(folders[i].folder, folder, error))
          return i;
      }
      folders.push_back({folder, MakeUniqueFolder(folder / ".vexo-staged-XXXXXX", "a staging folder", folder)});
      return folders.size() - 1;
    }

    // Also deletes the backups, since their folders lie inside the staging folders. Errors are
    // ignored because this runs from the destructor too.
    void RemoveStagingFolders() noexcept
    {
      for (const Folder &folder : folders)
      {
        std::error_code ignored;
        fs::remove_all(folder.staging, ignored);
      }
      folders.clear();
    }
  };

  StagedOutput::StagedOutput() : m_State(new State) {}

  StagedOutput::~StagedOutput() { this->Rollback(); }

  std::string StagedOutput::Add(const std::string &target)
  {
    if (target.empty())
      vexoThrow() << "Cannot write an output without a file name";
    const fs::path path(target);
    const fs::path name = path.filename();
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (name.empty() || name == "." || name == "..")
      vexoThrow() << "Cannot write \"" << target << "\": the path names no file";

    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->finished)
      vexoThrow() << "Cannot write \"" << target << "\": the outputs were published or given up already";
    std::error_code error;
    if (const FolderCheck check = CheckFolderOfFile(target); check.missing)
      vexoThrow() << "Cannot write \"" << target << "\": the folder \"" << folder.string() << "\" does not exist";
    else if (!check.problem.empty())
      vexoThrow() << "Cannot write \"" << target << "\": \"" << folder.string() << "\" " << check.problem;
    if (fs::is_directory(path, error))
      vexoThrow() << "Cannot write \"" << target << "\": it is a folder";
    // The staged file bears the target's name, so a name that is too long is reported now and not
    // when the writer opens the file.
    const std::size_t longest = LongestName(folder);
    if (name.string().size() > longest)
      vexoThrow() << "Cannot write \"" << target << "\": its file name has " << name.string().size()
                  << " characters, the file system takes at most " << longest;
    // Catches different spellings of one file, such as "out/a.vtk" and "./out/a.vtk", which would
    // otherwise share a single staged path.
    for (const State::Target &other : m_State->targets)
      if (other.target.filename() == name && fs::equivalent(other.target.parent_path().empty() ? "." : other.target.parent_path(), folder, error))
        vexoThrow() << "Cannot write \"" << target << "\": the run writes that file twice";

    std::size_t index = 0;
    try
    {
      index = m_State->StagingFolderOf(folder);
    }
    catch (const Exception &problem)
    {
      vexoThrow() << "Cannot write \"" << target << "\": " << problem.GetDescription();
    }
    // With the usual PATH_MAX of 4096, a staged path of 4063 bytes passes the check below and one
    // of 4064 is refused. The staging folder exists by then and stays listed for the later
    // clean-up.
    const fs::path staged = m_State->folders[index].staging / name;
    // The saving facade writes one folder deeper still before it moves the file here.
    if (staged.string().size() + 32 >= PATH_MAX)
      vexoThrow() << "Cannot write \"" << target << "\": the path is too long for the file system";
    m_State->targets.push_back({path, staged, index});
    return staged.string();
  }

  void StagedOutput::Publish()
  {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->finished)
      vexoThrow() << "The outputs were published or given up already";

    // One rename to do, with flags for the halves that were carried out, so that the undo reverses
    // exactly those.
    struct Move
    {
      fs::path from, to;
      std::size_t folder;
      fs::path backup;
      bool backedUp = false, moved = false;
    };
    std::vector<Move> moves;
    // Files that writers put beside the targets first, so that a header appears only with its data.
    for (std::size_t f = 0; f < m_State->folders.size(); ++f)
    {
      std::error_code listing;
      fs::directory_iterator entries(m_State->folders[f].staging, listing);
      if (listing)
        vexoThrow() << "Cannot publish the outputs in \"" << m_State->folders[f].folder.string() << "\": " << listing.message();
      for (const fs::directory_entry &entry : entries)
      {
        bool target = false;
        for (const State::Target &t : m_State->targets)
          target = target || t.staged == entry.path();
        // Folders are skipped and go away with the staging folder. That includes a backup folder
        // left by an earlier Publish that failed.
        if (!target && entry.is_regular_file())
          moves.push_back({entry.path(), m_State->folders[f].folder / entry.path().filename(), f});
      }
    }
    for (const State::Target &t : m_State->targets)
    {
      if (!Exists(t.staged))
        vexoThrow() << "Cannot publish \"" << t.target.string() << "\": it was not written";
      moves.push_back({t.staged, m_State->folders[t.folder].folder / t.staged.filename(), t.folder});
    }
    for (const Move &move : moves)
    {
      std::error_code error;
      // Checked before the first rename: a folder at the destination would otherwise be moved into
      // the backup and deleted with it.
      if (fs::is_directory(move.to, error))
        vexoThrow() << "Cannot publish \"" << move.to.string() << "\": it is a folder";
    }

    // Earlier files are moved aside, not deleted, until every new file is in place.
    std::vector<fs::path> backupFolders(m_State->folders.size());
    // Declared outside the try block because the handler needs to know which move failed.
    std::size_t current = 0;
    try
    {
      for (; current < moves.size(); ++current)
      {
        Move &move = moves[current];
        // A plain rename would replace the earlier file for good, so that file goes to the backup
        // first. Backup folders are made per target folder and only when needed.
        if (Exists(move.to))
        {
          fs::path &backupFolder = backupFolders[move.folder];
          if (backupFolder.empty())
            backupFolder = MakeUniqueFolder(m_State->folders[move.folder].staging / ".vexo-backup-XXXXXX", "a backup folder",
                                            m_State->folders[move.folder].folder);
          move.backup = backupFolder / move.to.filename();
          fs::rename(move.to, move.backup);
          move.backedUp = true;
        }
        fs::rename(move.from, move.to);
        move.moved = true;
      }
    }
    catch (const std::exception &failure)
    {
      // Undone from the last move to the first, starting with the one that failed. If the second
      // of three moves fails at its second rename, current is 1: move 1 only gets its backup back,
      // then move 0 is reversed in full. The new file has to leave before the backup can return to
      // its name.
      for (std::size_t i = std::min(current + 1, moves.size()); i-- > 0;)
      {
        std::error_code ignored;
        if (moves[i].moved)
          fs::rename(moves[i].to, moves[i].from, ignored);
        if (moves[i].backedUp)
          fs::rename(moves[i].backup, moves[i].to, ignored);
      }
      // A file system error names the staged file as well; the user is told of the target only.
      const auto *fileSystemFailure = dynamic_cast<const fs::filesystem_error *>(&failure);
      const auto *itkFailure = dynamic_cast<const itk::ExceptionObject *>(&failure);
      const std::string reason =
        fileSystemFailure ? fileSystemFailure->code().message() : itkFailure ? itkFailure->GetDescription() : failure.what();
      vexoThrow() << "Cannot publish \"" << moves[current].to.string() << "\": " << reason << "; the earlier files were kept";
    }
    // Reached only when every move succeeded. After a failure the flag stays false, so Rollback
    // can still remove the staged files.
    m_State->finished = true;
    m_State->RemoveStagingFolders();
  }

  // Does nothing after a successful Publish, which is why the destructor may call it
  // unconditionally. Files already at the targets are not touched.
  void StagedOutput::Rollback() noexcept
  {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->finished)
      return;
    m_State->finished = true;
    m_State->RemoveStagingFolders();
  }

  std::vector<std::string> StagedOutput::Targets() const
  {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    std::vector<std::string> targets;
    for (const State::Target &t : m_State->targets)
      targets.push_back(t.target.string());
    return targets;
  }

  // Translates staged paths in a message into those the user gave. For the target "a.vtk",
  // "./.vexo-staged-Ab12Cd/a.vtk" becomes "a.vtk", while a file "a.raw" beside it is caught by the
  // folder step and becomes "./a.raw". Once the outputs are finished the folder list is empty and
  // only whole staged paths are replaced.
  std::string StagedOutput::ShownText(std::string text) const
  {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // Whole paths first: a staging folder is the start of each staged path within it.
    for (const State::Target &t : m_State->targets)
      text = detail::ReplacedAll(text, t.staged.string(), t.target.string());
    for (const State::Folder &folder : m_State->folders)
      text = detail::ReplacedAll(text, folder.staging.string(), folder.folder.string());
    return text;
  }
} // namespace vexo
