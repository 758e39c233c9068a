// Paths that are no regular file (a named pipe nobody writes, a socket, a device) and files whose
// headers name one: the helper that opens outside files, the loader and each reader refuse them at
// once, naming the path and what it is. Every case runs in a child process that an alarm ends
// after 10 seconds, so that a reader that waits fails its case instead of hanging the run; no test
// ever opens a pipe for writing.

#include "vexoiotesthelpers.h"

#include "vexocustommimetype.h"
#include "vexodicomseriestesthelpers.h"
#include "vexoexception.h"
#include "vexohostilefiles.h"
#include "vexoifilereader.h"
#include "vexoioutil.h"
#include "vexoregularfile.h"
#include "vexosockettesthelpers.h"

#include <usserviceregistry.h>

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

using ::testing::HasSubstr;

namespace
{
  namespace fs = std::filesystem;

  // Lets a refusal escape as an exception and returns a text just for success, so the two outcomes
  // cannot be confused when the texts are compared.
  std::string LoadText(const fs::path &path)
  {
    const std::vector<vexo::BaseData::Pointer> loaded = vexo::IOUtil::Load(path.string());
    return "loaded " + std::to_string(loaded.size()) + " object(s)";
  }

  // mkfifo fails if the name is taken, so a caller needs a fresh name or folder. A failed ASSERT
  // in a helper leaves the helper alone; the calling test runs on, already marked as failed.
  void MakeFifo(const fs::path &path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)) << path; }

  // The helper returns an empty text on success and otherwise something that shows up in the
  // failure message.
  void MakeSocket(const fs::path &path) { ASSERT_EQ("", vexotest::MakeSocket(path)); }

  using RegularFileTest = vexo_io_test::TemporaryFolderTest;
  using vexo_io_test::Guarded;
  using vexo_io_test::RunGuarded;

  TEST_F(RegularFileTest, TheHelperNamesWhatIsNoRegularFile)
  {
    WriteText(PathOf("plain.txt"), "abc");
    MakeFifo(m_Folder / "pipe");
    MakeSocket(m_Folder / "socket");
    fs::create_directories(m_Folder / "folder");
    const struct
    {
      // The last three fields are the answers for one path: asked as a regular file, asked as a
      // folder, and its kind if it is neither. An empty text means no objection, so "special" is
      // empty for files, folders and missing paths alike.
      std::string path;
      std::string problem;
      std::string folderProblem;
      std::string special;
    } cases[] = {
      {PathOf("plain.txt"), "", "is not a folder (a regular file)", ""},
      {PathOf("pipe"), "is not a regular file (a named pipe)", "is not a folder (a named pipe)", "a named pipe"},
      {PathOf("socket"), "is not a regular file (a socket)", "is not a folder (a socket)", "a socket"},
      {"/dev/null", "is not a regular file (a character device)", "is not a folder (a character device)", "a character device"},
      {PathOf("folder"), "is not a regular file (a folder)", "", ""},
      {PathOf("missing"), "does not exist", "does not exist", ""},
      {PathOf("plain.txt/below"), "does not exist", "does not exist", ""},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.path);
      EXPECT_EQ(c.problem, vexo::RegularFileProblem(c.path));
      EXPECT_EQ(c.folderProblem, vexo::FolderProblem(c.path));
      EXPECT_EQ(c.special, vexo::SpecialFileKind(c.path));
      // Only what the checks before a library's open must catch; the rest is left to the caller.
      EXPECT_EQ(c.special.empty() ? "" : c.problem, vexo::SpecialFileProblem(c.path, fs::file_type::regular));
      // With a plain file or a folder this stays empty even when the kind is not the wanted one.
      // For "plain.txt" the folder check says "is not a folder (a regular file)", but this call
      // says nothing.
      EXPECT_EQ(c.special.empty() ? "" : c.folderProblem, vexo::SpecialFileProblem(c.path, fs::file_type::directory));
      // Opening a pipe for reading normally blocks until someone opens it for writing, so the open
      // is tried in a guarded run.
      const Guarded opened = RunGuarded([&] {
        vexo::RegularFileStream file(c.path);
        if (!file)
          return std::string(file.IsNotRegularFile() ? "not regular: " : "failed: ") + file.Problem();
        std::string content;
        std::getline(file, content);
        return "read " + content + " of " + std::to_string(file.Size());
      });
      if (!opened.finished)
      {
        ADD_FAILURE() << "the open waited";
        // The failure is recorded without ending the test, so the remaining paths are still tried.
        continue;
      }
      // Three outcomes are possible: "read abc of 3" for the plain file, "failed: does not exist"
      // for a missing one, and for the pipe "not regular: is not a regular file (a named pipe)".
      // The prefix shows that the stream itself tells a wrong kind from a failed open.
      EXPECT_EQ(c.problem.empty() ? "read abc of 3" : (c.problem == "does not exist" ? "failed: " : "not regular: ") + c.problem, opened.text);
    }
  }

  TEST_F(RegularFileTest, TheStreamSeeksAndLinksAreFollowed)
  {
    WriteText(PathOf("plain.txt"), "0123456789");
    fs::create_symlink(m_Folder / "plain.txt", m_Folder / "link.txt");
    MakeFifo(m_Folder / "pipe");
    fs::create_symlink(m_Folder / "pipe", m_Folder / "link-to-pipe");
    vexo::RegularFileStream file(PathOf("link.txt"));
    ASSERT_TRUE(file.IsOpen()) << file.Problem();
    // Position 7 in "0123456789" holds the digit 7, so the character read proves where the stream
    // stands.
    file.seekg(7);
    char digit = 0;
    file.get(digit);
    EXPECT_EQ('7', digit);
    // The size is that of the whole file and does not depend on how far the stream has been read.
    EXPECT_EQ(10u, file.Size());
    // The link is judged by what it points to, so a pipe cannot pass as a link.
    EXPECT_EQ("is not a regular file (a named pipe)", vexo::RegularFileProblem(PathOf("link-to-pipe")));
  }

  TEST_F(RegularFileTest, AFolderCheckTellsAMissingFolderFromSomethingElse)
  {
    WriteText(PathOf("plain.txt"), "abc");
    MakeFifo(m_Folder / "pipe");
    MakeSocket(m_Folder / "socket");
    fs::create_directories(m_Folder / "folder");
    fs::create_symlink(m_Folder / "folder", m_Folder / "link-to-folder");
    fs::create_symlink(m_Folder / "gone", m_Folder / "dangling");
    // Two links that point at each other never lead to a file. Resolving them fails with ELOOP,
    // which must be reported as a path that cannot be examined and not as a missing one.
    fs::create_symlink(m_Folder / "loop-b", m_Folder / "loop-a");
    fs::create_symlink(m_Folder / "loop-a", m_Folder / "loop-b");
    const struct
    {
      std::string path;
      // True just where nothing exists at the path. The problem text is filled in then as well, so
      // a caller that treats a missing folder differently has to look at this flag first.
      bool missing;
      std::string problem;
    } cases[] = {
      {PathOf("folder"), false, ""},
      {PathOf("link-to-folder"), false, ""},
      {PathOf("plain.txt"), false, "is not a folder (a regular file)"},
      {PathOf("pipe"), false, "is not a folder (a named pipe)"},
      {PathOf("socket"), false, "is not a folder (a socket)"},
      {"/dev/null", false, "is not a folder (a character device)"},
      {PathOf("loop-a"), false, "cannot be examined: " + std::string(std::strerror(ELOOP))},
      {PathOf("missing"), true, "does not exist"},
      {PathOf("dangling"), true, "does not exist"},        // links are followed
      {PathOf("plain.txt/below"), true, "does not exist"}, // nothing can be below a file
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.path);
      const vexo::FolderCheck check = vexo::CheckFolder(c.path);
      // The folder comes back as it was given: a link to a folder is reported under the link's
      // path, not its target's.
      EXPECT_EQ(fs::path(c.path), check.folder);
      EXPECT_EQ(c.missing, check.missing);
      EXPECT_EQ(c.problem, check.problem);
      EXPECT_EQ(c.problem, vexo::FolderProblem(c.path));
      // A file to be made in it: the same look at the same folder.
      const vexo::FolderCheck ofFile = vexo::CheckFolderOfFile(c.path + "/stats.txt");
      // The last part of the path is cut off and the rest is examined. For "plain.txt/stats.txt"
      // that is "plain.txt", which exists but is no folder, so the answer is the same as for
      // asking about it directly.
      EXPECT_EQ(fs::path(c.path), ofFile.folder);
      EXPECT_EQ(c.missing, ofFile.missing);
      EXPECT_EQ(c.problem, ofFile.problem);
    }
    // A bare name lies in the working folder.
    const vexo::FolderCheck bare = vexo::CheckFolderOfFile("stats.txt");
    // A bare name has an empty parent path, which names nothing that could be examined, so "."
    // must stand in for it.
    EXPECT_EQ(fs::path("."), bare.folder);
    EXPECT_FALSE(bare.missing);
    EXPECT_EQ("", bare.problem);
  }

  // The one wording shared by the helper, the loader and the readers. Changing it in the code
  // under test means changing it here and in the literal texts of the tests above.
  const std::string Pipe = "is not a regular file (a named pipe)";

  /** A path handed to the loader as it is, and the reason its refusal must give. */
  struct PathCase
  {
    const char *label;
    /** Makes the entry in the folder and returns its path. */
    std::function<fs::path(const fs::path &folder)> make;
    // Everything that follows the quoted path in the message. The loader's text is compared as a
    // whole, so this must be complete.
    std::string reason;
  };

  /** A header and the data files it names (each of `dataBytes` bytes), one of them a named pipe. */
  struct HeaderCase
  {
    const char *label;
    std::string header;
    std::string content;
    // For the pipe to be made, its name must be among these; a name that is not listed would leave
    // the case with regular files alone.
    std::vector<std::string> dataFiles;
    std::string pipe;
    // Must match the sizes in the header: 4 x 4 x 4 one-byte voxels are 64 bytes in one file, and
    // 4 x 4 x 2 are 16 bytes in each of two. Zero marks a case that has no loadable regular form.
    std::size_t dataBytes;

    /** Writes the header and its data files, `pipe` as a named pipe unless `allRegular`. */
    fs::path Write(const fs::path &folder, bool allRegular) const
    {
      // The header is the same in both modes. What differs is the kind of one data file, so a
      // different outcome can be put down to that file.
      vexo_hostile::WriteBytes(folder / header, content);
      for (const std::string &file : dataFiles)
      {
        if (file == pipe && !allRegular)
          MakeFifo(folder / file);
        else
          vexo_hostile::WriteBytes(folder / file, std::string(dataBytes, '\1'));
      }
      return folder / header;
    }
  };

  fs::path Fifo(const fs::path &folder, const std::string &name)
  {
    MakeFifo(folder / name);
    return folder / name;
  }

  std::vector<PathCase> PathCases()
  {
    // Makes a function that creates a pipe with a given name. It stores the bare pointer, which
    // stays valid after this function returns because the names are string literals.
    const auto fifo = [](const char *name) { return [name](const fs::path &folder) { return Fifo(folder, name); }; };
    return {
      {"a named pipe with a NIfTI name", fifo("p.nii.gz"), "it " + Pipe},
      {"a named pipe with a NRRD name", fifo("p.nrrd"), "it " + Pipe},
      {"a named pipe without extension", fifo("pipe"), "it " + Pipe},
      {"a Unix socket",
       [](const fs::path &folder) {
         // The name ends like an image's, so the extension alone would lead to a reader.
         MakeSocket(folder / "s.nrrd");
         return folder / "s.nrrd";
       },
       "it is not a regular file (a socket)"},
      {"a character device", [](const fs::path &) { return fs::path("/dev/null"); }, "it is not a regular file (a character device)"},
      {"a point set", fifo("p.mps"), "it " + Pipe},
      {"a project file", fifo("p.vexo"), "it " + Pipe},
      {"a planar figure", fifo("p.pf"), "it " + Pipe},
      {"a surface", fifo("p.vtk"), "it " + Pipe},
    };
  }

  std::vector<HeaderCase> HeaderCases()
  {
    // The sizes are left to the rows, since they depend on how many files hold the voxels.
    const std::string nrrd = "NRRD0004\ntype: uchar\ndimension: 3\nencoding: raw\n";
    // The headers name their data in three ways: a single file, a list, and a numbered pattern,
    // where "d%d.raw 1 2 1" runs from 1 to 2 in steps of 1 and so means d1.raw and d2.raw. With
    // two files the pipe is the second, so looking at the first one is not enough to find it.
    return {
      {"a NRRD header whose data file is a named pipe", "h.nhdr", nrrd + "sizes: 4 4 4\ndata file: d.raw\n", {"d.raw"}, "d.raw", 64},
      {"a NRRD header whose list of data files holds a named pipe", "l.nhdr", nrrd + "sizes: 4 4 2\ndata file: LIST 2\nd1.raw\nd2.raw\n",
       {"d1.raw", "d2.raw"}, "d2.raw", 16},
      {"a NRRD header whose numbered data files hold a named pipe", "n.nhdr", nrrd + "sizes: 4 4 2\ndata file: d%d.raw 1 2 1 2\n",
       {"d1.raw", "d2.raw"}, "d2.raw", 16},
      {"a MetaImage header whose data file is a named pipe", "m.mhd", vexo_hostile::MetaImageFile("", "d.raw", ""), {"d.raw"}, "d.raw", 64},
      {"a MetaImage header whose list of data files holds a named pipe", "ml.mhd",
       vexo_hostile::MetaImageFile("", "LIST 2D", "d1.raw\nd2.raw\n", "3", "4 4 2"), {"d1.raw", "d2.raw"}, "d2.raw", 16},
      {"a MetaImage header whose numbered data files hold a named pipe", "mn.mhd",
       vexo_hostile::MetaImageFile("", "d%d.raw 1 2 1", "", "3", "4 4 2"), {"d1.raw", "d2.raw"}, "d2.raw", 16},
      {"a project whose member is a named pipe", "proj.vexo", "<project version=\"1\"><member file=\"member.nrrd\"/></project>",
       {"member.nrrd"}, "member.nrrd", 0},
    };
  }

  TEST_F(RegularFileTest, TheLoaderRefusesWhatIsNoRegularFileAtOnce)
  {
    const std::vector<PathCase> pathCases = PathCases();
    for (std::size_t i = 0; i < pathCases.size(); ++i)
    {
      SCOPED_TRACE(pathCases[i].label);
      const fs::path folder = m_Folder / ("path" + std::to_string(i));
      fs::create_directories(folder);
      // The entry is made before the guarded run starts, so a failure to create it is recorded in
      // the test itself.
      const fs::path path = pathCases[i].make(folder);
      const Guarded loaded = RunGuarded([&] { return LoadText(path); });
      if (!loaded.finished)
      {
        ADD_FAILURE() << "the load waited";
        continue;
      }
      // Compared in full: the loader must refuse the path on its own account, with no reader's
      // wording mixed in.
      EXPECT_EQ("Cannot load \"" + path.string() + "\": " + pathCases[i].reason, loaded.text);
    }

    const std::vector<HeaderCase> headerCases = HeaderCases();
    for (std::size_t i = 0; i < headerCases.size(); ++i)
    {
      SCOPED_TRACE(headerCases[i].label);
      // A folder for each case, because names such as "d2.raw" recur and a pipe cannot be made
      // where an earlier case left one.
      const fs::path folder = m_Folder / ("header" + std::to_string(i));
      fs::create_directories(folder);
      const fs::path path = headerCases[i].Write(folder, false);
      const Guarded loaded = RunGuarded([&] { return LoadText(path); });
      if (!loaded.finished)
      {
        ADD_FAILURE() << "the load waited";
        continue;
      }
      EXPECT_THAT(loaded.text, HasSubstr("Cannot load \"" + path.string() + "\""));
      // The message has to name the pipe as well as the header, since the user chose the header
      // and would not know which of its data files is at fault. The words between the two are not
      // fixed.
      EXPECT_THAT(loaded.text, HasSubstr("\"" + (folder / headerCases[i].pipe).string() + "\""));
      EXPECT_THAT(loaded.text, HasSubstr(Pipe));
    }

    // A DICOM folder: GDCM opens whatever it holds.
    const fs::path series = m_Folder / "series";
    fs::create_directories(series);
    vexotest::WriteDicomSeries(series, "slice", "1.2.826.0.1.3680043.2.1125.7.46", 0);
    // One pipe beside a real series must refuse the whole folder; the slices are not loaded
    // without it.
    MakeFifo(series / "zz");
    const Guarded loaded = RunGuarded([&] { return LoadText(series); });
    ASSERT_TRUE(loaded.finished) << "the load waited";
    EXPECT_THAT(loaded.text, HasSubstr("Cannot load \"" + series.string() + "\""));
    EXPECT_THAT(loaded.text, HasSubstr("the folder holds \"" + (series / "zz").string() + "\", which " + Pipe));
  }

  // The counterpart of the test above: with the same headers and ordinary data files the load
  // succeeds. This shows that the refusals come from the pipe and not from a malformed header.
  TEST_F(RegularFileTest, TheSameHeadersLoadWhenTheirDataFilesAreRegular)
  {
    for (const HeaderCase &c : HeaderCases())
    {
      // Leaves out the project, whose member would be an empty file and no image.
      if (c.dataBytes == 0)
        continue;
      SCOPED_TRACE(c.label);
      const fs::path folder = m_Folder / c.header;
      fs::create_directories(folder);
      // Called without a guard, since no pipe is involved. Headers with two data files must still
      // give a single object.
      EXPECT_EQ("loaded 1 object(s)", LoadText(c.Write(folder, true)));
    }
  }

  /** Every reader registered for the extension, asked to read a named pipe itself. */
  std::vector<std::string> ReadersRefusing(const fs::path &path)
  {
    std::vector<std::string> texts;
    us::ServiceRegistry &registry = us::ServiceRegistry::Instance();
    for (const auto &reference : registry.GetServiceReferences<vexo::IFileReader>())
    {
      vexo::IFileReader *service = registry.GetService(reference);
      // Readers that do not take this extension are passed over, so the result holds just those
      // that a load could have picked.
      if (service == nullptr || service->GetMimeType().GetMatchingExtension(path.string()).empty())
        continue;
      const Guarded read = RunGuarded([&] {
        // The registered reader is shared through the registry, so the input path is set on a
        // copy, which the unique pointer deletes.
        std::unique_ptr<vexo::IFileReader> reader(service->Clone());
        reader->SetInput(path.string());
        reader->Read();
        return std::string("read");
      });
      // A reader that waits or reads to the end also leaves a text, "waited" or "read". Neither
      // contains the expected reason, so both fail in the calling test, with the reader's
      // description to tell which one it was.
      texts.push_back(service->GetDescription() + ": " + (read.finished ? read.text : std::string("waited")));
    }
    return texts;
  }

  TEST_F(RegularFileTest, EachReaderRefusesANamedPipeItself)
  {
    // Past the loader's own look at the path: each reader opens what it reads without waiting.
    for (const char *name : {"p.nrrd", "p.nii", "p.nii.gz", "p.mha", "p.png", "p.jpg", "p.tif", "p.bmp", "p.dcm", "p.mps", "p.vexo", "p.pf", "p.vtk"})
    {
      SCOPED_TRACE(name);
      const std::vector<std::string> texts = ReadersRefusing(Fifo(m_Folder, name));
      // An empty list would let the loop below pass without checking anything, for instance if a
      // reader were no longer registered.
      ASSERT_FALSE(texts.empty()) << "no reader takes " << name;
      for (const std::string &text : texts)
        EXPECT_THAT(text, HasSubstr(Pipe));
    }
  }
} // namespace
