/*
 * Exercises loading, saving and the writer queries of IOUtil with small fake readers and writers
 * next to the built-in ones. The fixture registers a module of its own and a scratch folder for
 * each test; a test registers its services in that module's context, calls IOUtil with a path in
 * the folder, and looks at what came back. Fake readers put their description into the data and
 * fake writers put it into the file, so the text shows which service was chosen. Failures are
 * checked by the exception's description and by the entries left in the folder.
 */
#include "vexoiotesthelpers.h"

#include "vexoabstractfileio.h"
#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexoiomimetypes.h"
#include "vexoioutil.h"
#include "vexopreferencelistreaderoptionsfunctor.h"

#include <usmodule.h>
#include <usmoduleregistry.h>

#include <gmock/gmock.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <stdexcept>

using ::testing::HasSubstr;

namespace
{
  namespace fs = std::filesystem;
  using vexo::IFileIO;

  /** Data that only the test services know; it carries the name of the service that made it. */
  class TestData : public vexo::BaseData
  {
  public:
    using Self = TestData;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    // The class name given here is what GetNameOfClass returns; the writers below are declared for
    // "TestData" and the expected messages quote it.
    itkTypeMacro(TestData, vexo::BaseData);
    std::string text;

  protected:
    TestData() = default;
  };

  // Extensions are given without the leading dot and may have inner dots, as "vexo.gz". The type's
  // name is the same for all the test services, so they differ by extensions, confidence and
  // description.
  vexo::CustomMimeType MimeType(const std::vector<std::string> &extensions)
  {
    vexo::CustomMimeType mimeType(vexo::IOMimeTypes::DEFAULT_BASE_NAME() + ".test");
    for (const std::string &extension : extensions)
      mimeType.AddExtension(extension);
    return mimeType;
  }

  /** Reads `count` TestData objects carrying its description, with the confidence it is given for
   *  every file that the base class accepts. */
  class TestReader : public vexo::AbstractFileReader
  {
  public:
    TestReader(const std::string &description, const std::vector<std::string> &extensions, ConfidenceLevel level = Supported, int count = 1)
      : AbstractFileReader(MimeType(extensions), description), m_Level(level), m_Count(count)
    {
    }

    // The base class is asked first and its refusal stands; the given level replaces just its
    // Supported. A reader made with Unsupported therefore matches by extension and still refuses
    // every file.
    ConfidenceLevel GetConfidenceLevel() const override
    {
      return AbstractFileReader::GetConfidenceLevel() == Supported ? m_Level : Unsupported;
    }

    // The file's content is not looked at. A count of 0 gives an empty result without an error,
    // which the typed load test needs.
    std::vector<vexo::BaseData::Pointer> Read() override
    {
      std::vector<vexo::BaseData::Pointer> result;
      for (int i = 0; i < m_Count; ++i)
      {
        auto data = TestData::New();
        data->text = this->GetDescription();
        result.push_back(data.GetPointer());
      }
      return result;
    }

    // The implicit copy takes the level and the count along, so a clone answers and reads like the
    // object it was made from. A new field that cannot simply be copied needs care here.
    TestReader *Clone() const override { return new TestReader(*this); }

  private:
    ConfidenceLevel m_Level;
    int m_Count;
  };

  /** Writes its description as the file's text; a failing writer writes part of it and throws. */
  class TestWriter : public vexo::AbstractFileWriter
  {
  public:
    TestWriter(const std::string &description, const std::vector<std::string> &extensions, ConfidenceLevel level = Supported, bool fails = false)
      : AbstractFileWriter("TestData", MimeType(extensions), description), m_Level(level), m_Fails(fails)
    {
    }

    /** TestData under a name of its extensions, as the image writers check. */
    ConfidenceLevel GetConfidenceLevel() const override
    {
      if (AbstractFileWriter::GetConfidenceLevel() != Supported)
        return Unsupported;
      // No matching extension in the output name means refusal, whatever the level. For "d.hdf5"
      // and a writer of "vexoout" the match is empty.
      return this->GetMimeType().GetMatchingExtension(this->GetOutputLocation()).empty() ? Unsupported : m_Level;
    }

    void Write() override
    {
      // The stream is a temporary, closed at the end of this statement, so "partial" is already on
      // disk when the exception leaves the method.
      std::ofstream(this->GetOutputLocation()) << (m_Fails ? "partial" : this->GetDescription());
      if (m_Fails)
        throw std::runtime_error("disk full");
    }

    TestWriter *Clone() const override { return new TestWriter(*this); }

  private:
    ConfidenceLevel m_Level;
    bool m_Fails;
  };

  /** Takes TestData whatever the file name, as the planar-figure and forest writers check only
   *  their data; the facade still asks it only for its own extensions. */
  class AnyNameWriter : public TestWriter
  {
  public:
    AnyNameWriter(const std::string &description, const std::vector<std::string> &extensions) : TestWriter(description, extensions) {}
    // Goes straight to the abstract writer and so skips the extension check of TestWriter, its
    // direct base.
    ConfidenceLevel GetConfidenceLevel() const override { return AbstractFileWriter::GetConfidenceLevel(); }
    AnyNameWriter *Clone() const override { return new AnyNameWriter(*this); }
  };

  /** Reader and writer in one object, as the ".forest" service is: writes the data's text and reads
   *  it back. */
  class TestFileIO : public vexo::AbstractFileIO
  {
  public:
    TestFileIO() : AbstractFileIO("TestData")
    {
      const vexo::CustomMimeType mimeType = MimeType({"vexoio"});
      // Reader and writer are two base classes, each given its MIME type through its own qualified
      // call; setting one alone would leave the other without the extension.
      AbstractFileReader::SetMimeType(mimeType);
      AbstractFileWriter::SetMimeType(mimeType);
      this->SetReaderDescription("Test file IO reader");
      this->SetWriterDescription("Test file IO writer");
    }

    std::vector<vexo::BaseData::Pointer> Read() override
    {
      auto data = TestData::New();
      // The extraction stops at white space, so text that has to survive the round trip must be a
      // single word, such as "round-trip".
      std::ifstream(this->GetLocalFileName()) >> data->text;
      return {data.GetPointer()};
    }

    // The cast is not checked at run time: it relies on the input being TestData, the type named
    // to the base class in the constructor.
    void Write() override { std::ofstream(this->GetOutputLocation()) << static_cast<const TestData *>(this->GetInput())->text; }

  protected:
    // Derived from both a reader and a writer, the object is copied as a whole through this one
    // hook instead of a Clone for each role.
    TestFileIO *IOClone() const override { return new TestFileIO(*this); }
  };

  // Returns a marker text instead of failing when the object is of another type or null, so a
  // comparison shows what went wrong.
  std::string TextOf(const vexo::BaseData::Pointer &data)
  {
    const auto *test = dynamic_cast<const TestData *>(data.GetPointer());
    return test ? test->text : std::string("(not test data)");
  }

  /** Services registered here belong to a module of the test's own, gone at the end of each test. */
  class VexoIOUtilTest : public vexo_io_test::TemporaryFolderTest
  {
  protected:
    void SetUp() override { m_Module = us::ModuleRegistry::Register({"vexoIOUtilTestModule", ""}); }
    // Services declared in a test body are destroyed before this runs, so they go away while their
    // module is still registered, unless the test has unregistered it itself.
    void TearDown() override { us::ModuleRegistry::Unregister(m_Module); }

    // Valid only while m_Module is set: between SetUp and the point where a test unregisters the
    // module itself.
    us::ModuleContext *Context() const { return m_Module->GetModuleContext(); }

    /** A file of that name in the test folder, so that readers find something to read. */
    std::string File(const std::string &name) const
    {
      // Unlike PathOf, which just builds the name, this creates the file, and overwrites one that
      // is already there.
      const std::string path = PathOf(name);
      WriteText(path, "content");
      return path;
    }

    // Not owned: it comes from the registry. A test that unregisters the module early sets it to
    // null, so that no stale pointer is left for TearDown.
    us::Module *m_Module = nullptr;
  };

  /** Remembers the candidates it was shown; returns the answer it is given. */
  class RecordingFunctor : public vexo::IOUtil::ReaderOptionsFunctorBase
  {
  public:
    explicit RecordingFunctor(bool answer) : m_Answer(answer) {}
    bool operator()(vexo::IOUtil::LoadInfo &loadInfo) const override
    {
      // Cleared on each call, so the list holds the candidates of the latest load, in the order
      // the selector gives them.
      seen.clear();
      for (const auto &item : loadInfo.m_ReaderSelector.Get())
        seen.push_back(item.description);
      return m_Answer;
    }
    // Mutable because the call operator that fills it is const.
    mutable std::vector<std::string> seen;

  private:
    bool m_Answer;
  };
} // namespace

TEST_F(VexoIOUtilTest, ReaderOfAModuleIsFoundByExtensionUntilTheModuleUnregisters)
{
  TestReader reader("Test reader", {"vexotest"});
  reader.RegisterService(Context());

  const auto loaded = vexo::IOUtil::Load(File("a.vexotest"));
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(TextOf(loaded[0]), "Test reader");
  // Letter case of the extension does not matter.
  EXPECT_EQ(vexo::IOUtil::Load(File("B.VexoTest")).size(), 1u);

  // The reader object is still alive here; it is the end of its module that must take the service
  // away.
  us::ModuleRegistry::Unregister(m_Module);
  m_Module = nullptr;
  try
  {
    // The file from the first load still exists, so the failure can come only from the lack of a
    // reader and not from a missing file.
    vexo::IOUtil::Load(PathOf("a.vexotest"));
    FAIL() << "the reader of the unregistered module was still used";
  }
  catch (const vexo::Exception &error)
  {
    EXPECT_THAT(error.GetDescription(), HasSubstr("no reader for the extension \".vexotest\""));
  }
}

TEST_F(VexoIOUtilTest, DestroyedReaderAndExplicitlyUnregisteredReaderAreGone)
{
  const std::string path = File("a.vexotest");
  {
    // The inner block ends the reader's life without a call to UnregisterService: the destructor
    // alone has to withdraw the service.
    TestReader reader("Short-lived reader", {"vexotest"});
    reader.RegisterService(Context());
    EXPECT_EQ(vexo::IOUtil::Load(path).size(), 1u);
  }
  EXPECT_THROW(vexo::IOUtil::Load(path), vexo::Exception);

  TestReader reader("Unregistered reader", {"vexotest"});
  reader.RegisterService(Context());
  // The object lives on until the end of the test, so this covers withdrawal by the explicit call,
  // apart from the destructor case above.
  reader.UnregisterService();
  EXPECT_THROW(vexo::IOUtil::Load(path), vexo::Exception);
}

TEST_F(VexoIOUtilTest, LongestMatchingExtensionWinsThenConfidence)
{
  TestReader gz("gz reader", {"gz"});
  TestReader partial("partial vexo.gz reader", {"vexo.gz"}, IFileIO::PartiallySupported);
  TestReader full("full vexo.gz reader", {"vexo.gz"});
  TestReader refusing("refusing long.ext reader", {"long.ext"}, IFileIO::Unsupported);
  TestReader shortExtension("ext reader", {"ext"});
  // The partial reader is registered before the full one with the same extension, so a choice by
  // order of registration would fail the first case.
  for (auto *reader : {&gz, &partial, &full, &refusing, &shortExtension})
    reader->RegisterService(Context());

  const struct
  {
    const char *file;
    const char *reader;
  } cases[] = {
    {"x.vexo.gz", "full vexo.gz reader"}, // both vexo.gz readers beat gz; Supported beats PartiallySupported
    {"x.gz", "gz reader"},                // "vexo.gz" does not match a plain .gz
    {"xvexo.gz", "gz reader"},            // an extension starts after a dot
    {"x.long.ext", "ext reader"},         // the longer extension's reader refuses, so the shorter one reads
  };
  // Each file is created before it is loaded, and the reader's description in the data names the
  // winner. For "x.vexo.gz" three readers match: the longer extension drops "gz", then confidence
  // picks the full one.
  for (const auto &c : cases)
  {
    const auto loaded = vexo::IOUtil::Load(File(c.file));
    ASSERT_EQ(loaded.size(), 1u) << c.file;
    EXPECT_EQ(TextOf(loaded[0]), c.reader) << c.file;
  }
}

TEST_F(VexoIOUtilTest, PreferenceListAndBlackListChooseAmongCandidates)
{
  TestReader alpha("Alpha", {"pref"});
  TestReader beta("Beta", {"pref"}, IFileIO::PartiallySupported);
  alpha.RegisterService(Context());
  beta.RegisterService(Context());
  const std::string path = File("x.pref");

  using List = vexo::PreferenceListReaderOptionsFunctor::ListType;
  const struct
  {
    List preference;
    List blackList;
    const char *reader;
  } cases[] = {
    {{}, {}, "Alpha"},                   // no wish: the best candidate (Supported over PartiallySupported)
    {{"Beta"}, {}, "Beta"},              // a preferred reader wins over confidence
    {{"Gamma", "Beta"}, {}, "Beta"},     // preferences without a candidate are skipped
    {{}, {"Alpha"}, "Beta"},             // a black-listed best candidate gives way to the next
    {{"Alpha"}, {"Alpha"}, "Beta"},      // the black list beats the preference
  };
  for (const auto &c : cases)
  {
    // The black list is the second argument. Both lists hold reader descriptions, the same texts
    // that the loaded data carries.
    const vexo::PreferenceListReaderOptionsFunctor functor(c.preference, c.blackList);
    const auto loaded = vexo::IOUtil::Load(path, &functor);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(TextOf(loaded[0]), c.reader);
  }

  // With every candidate black-listed the load throws; it does not fall back to an excluded
  // reader.
  const vexo::PreferenceListReaderOptionsFunctor excludeAll({}, {"Alpha", "Beta"});
  EXPECT_THROW(vexo::IOUtil::Load(path, &excludeAll), vexo::Exception);
}

TEST_F(VexoIOUtilTest, OptionsCallbackSeesCandidatesBestFirstAndCanCancel)
{
  // Alpha comes first by name and by registration but has the lower confidence, so seeing Beta
  // first shows that confidence sets the order.
  TestReader alpha("Alpha", {"pref"}, IFileIO::PartiallySupported);
  TestReader beta("Beta", {"pref"});
  alpha.RegisterService(Context());
  beta.RegisterService(Context());

  RecordingFunctor cancel(false);
  // A false answer means cancelled: the result is empty and nothing is thrown, unlike the case
  // where no reader is left.
  EXPECT_TRUE(vexo::IOUtil::Load(File("x.pref"), &cancel).empty());
  EXPECT_EQ(cancel.seen, (std::vector<std::string>{"Beta", "Alpha"}));
}

TEST_F(VexoIOUtilTest, TypedLoadGivesFirstObjectCastOrOutOfRangeWhenNothingLoads)
{
  // Three outcomes are kept apart: no object at all throws std::out_of_range, a first object of
  // another type gives null, and a matching one is returned.
  TestReader empty("Empty reader", {"empty"}, IFileIO::Supported, 0);
  TestReader two("Two-object reader", {"two"}, IFileIO::Supported, 2);
  empty.RegisterService(Context());
  two.RegisterService(Context());

  EXPECT_THROW(vexo::IOUtil::Load<vexo::Image>(File("x.empty")), std::out_of_range);
  EXPECT_TRUE(vexo::IOUtil::Load<vexo::Image>(File("x.two")).IsNull()); // first object is no image
  // PathOf is enough here, since File has created "x.two" for the load before.
  TestData::Pointer first = vexo::IOUtil::Load<TestData>(PathOf("x.two"));
  ASSERT_TRUE(first.IsNotNull());
  EXPECT_EQ(first->text, "Two-object reader");
}

TEST_F(VexoIOUtilTest, SaveTakesTheMostConfidentWriterOfTheExtensionAndNoOther)
{
  TestWriter partial("partial writer", {"vexoout"}, IFileIO::PartiallySupported);
  TestWriter full("full writer", {"vexoout"});
  AnyNameWriter anyName("any-name writer", {"own"});
  // The element type is spelled out because the pointers differ in type: &anyName is an
  // AnyNameWriter pointer, and a plain braced list would not deduce a common one.
  for (auto *writer : std::initializer_list<TestWriter *>{&partial, &full, &anyName})
    writer->RegisterService(Context());
  auto data = TestData::New();

  const struct
  {
    const char *file;
    std::string written; // the writer's text, or after 'Cannot save TestData data to "<path>": '
    bool saved;
  } cases[] = {
    {"a.vexoout", "full writer", true},   // Supported beats PartiallySupported
    {"b.own", "any-name writer", true},   // the writer that takes any name, under its own extension
    {"c.OWN", "any-name writer", true},   // extensions match whatever their letter case
    // Under another extension it is not asked: not where no writer lists the extension, nor where
    // the writers that do (the image writers of ".nrrd") refuse the data.
    {"d.hdf5", "no writer for the extension \".hdf5\"", false},
    {"e.nrrd", "no writer for the extension \".nrrd\" accepts it", false},
    {"f", "no writer for files without an extension", false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.file);
    const std::string path = PathOf(c.file);
    if (c.saved)
    {
      vexo::IOUtil::Save(data, path);
      EXPECT_EQ(vexotest::ReadFile(path), c.written);
      continue;
    }
    try
    {
      vexo::IOUtil::Save(data, path);
      ADD_FAILURE() << "saved " << path;
    }
    catch (const vexo::Exception &error)
    {
      // The whole message is compared. For "d.hdf5" it is the prefix with the quoted path, then
      // the reason that no writer exists for ".hdf5".
      EXPECT_EQ("Cannot save TestData data to \"" + path + "\": " + c.written, error.GetDescription());
    }
  }
  // Just the three saved files are there: a refused save creates neither the target nor anything
  // beside it.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.vexoout", "b.own", "c.OWN"}));
}

TEST_F(VexoIOUtilTest, FailuresNameThePathAndTheReason)
{
  TestWriter writer("test writer", {"vexoout"});
  writer.RegisterService(Context());
  const std::string unknown = File("x.unknownext");
  // The name leads to the NRRD reader but the text inside is "content", so the failure comes from
  // reading and not from choosing a reader.
  const std::string notNrrd = File("broken.nrrd");
  // An ordinary file with a writable extension; the last case uses its path as if it were a
  // folder.
  const std::string plainFile = File("plain.vexoout");
  auto image = vexo::Image::New();
  const unsigned int sizes[2] = {2, 2};
  image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1), 2, sizes);
  auto data = TestData::New();

  const struct
  {
    std::function<void()> call;
    std::string path;
    std::string reason;
  } cases[] = {
    {[&] { vexo::IOUtil::Load(PathOf("missing.nrrd")); }, PathOf("missing.nrrd"), "no such file or folder"},
    {[&] { vexo::IOUtil::Load(unknown); }, unknown, "no reader for the extension \".unknownext\""},
    {[&] { vexo::IOUtil::Load(notNrrd); }, notNrrd, "is not a readable NRRD image file"},
    {[&] { vexo::IOUtil::Save(image, PathOf("x.unknownext")); }, PathOf("x.unknownext"), "no writer for the extension"},
    {[&] { vexo::IOUtil::Save(image, PathOf("x.vexoout")); }, PathOf("x.vexoout"), "accepts it"}, // the writer takes TestData only
    {[&] { vexo::IOUtil::Save(nullptr, PathOf("x.nrrd")); }, PathOf("x.nrrd"), "no data given"},
    {[&] { vexo::IOUtil::Save(data, PathOf("no/such/folder/x.vexoout")); }, PathOf("no/such/folder/x.vexoout"), "the folder \"" + PathOf("no/such/folder") + "\" does not exist"},
    {[&] { vexo::IOUtil::Save(data, plainFile + "/x.vexoout"); }, plainFile + "/x.vexoout", "\"" + plainFile + "\" is not a folder (a regular file)"},
  };
  // Both parts are looked for on their own, the path within quotes, so the wording between them
  // may change without breaking these cases.
  for (const auto &c : cases)
  {
    try
    {
      c.call();
      ADD_FAILURE() << "no exception for " << c.path;
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_THAT(error.GetDescription(), HasSubstr("\"" + c.path + "\""));
      EXPECT_THAT(error.GetDescription(), HasSubstr(c.reason));
    }
  }
  // These are the three files made at the start; none of the failing saves added an entry.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"broken.nrrd", "plain.vexoout", "x.unknownext"}));
}

TEST_F(VexoIOUtilTest, UnwritableFolderFailsWithTheReason)
{
  TestWriter writer("test writer", {"vexoout"});
  writer.RegisterService(Context());
  // Permissions do not stop root; /proc takes no new entries from anyone.
  std::string folder = "/proc";
  if (::geteuid() != 0)
  {
    folder = PathOf("locked");
    fs::create_directory(folder);
    // Without owner_write no entry can be created in the folder, while owner_exec still lets paths
    // inside it be looked up.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const std::string path = folder + "/x.vexoout";
  try
  {
    vexo::IOUtil::Save(TestData::New(), path);
    FAIL() << "saved into " << folder;
  }
  catch (const vexo::Exception &error)
  {
    // The message shows where a save starts: it makes a temporary folder next to the target, so
    // the target's folder itself must be writable, even to replace an existing file.
    EXPECT_THAT(error.GetDescription(), HasSubstr("Cannot save \"" + path + "\": cannot create a temporary folder in \"" + folder + "\""));
  }
  if (::geteuid() != 0)
    fs::permissions(folder, fs::perms::owner_all); // so that the fixture can remove it
}

TEST_F(VexoIOUtilTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFolder)
{
  // The last argument makes the writer leave "partial" in its output before it throws, the state
  // that must not reach the target.
  TestWriter failing("failing writer", {"vexoout"}, IFileIO::Supported, true);
  failing.RegisterService(Context());
  auto volume = vexo::Image::New();
  // These sizes are quoted in the PNG case's expected reason, as 4 x 3 x 2 voxels; change both
  // together.
  const unsigned int sizes[3] = {4, 3, 2};
  volume->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1), 3, sizes);
  auto data = TestData::New();

  const struct
  {
    const vexo::BaseData *data;
    const char *file;
    const char *reason;
  } cases[] = {
    {data.GetPointer(), "old.vexoout", "disk full"},
    {volume.GetPointer(), "old.png", "PNG image files hold 2-D images only; this image is 3-D (4 x 3 x 2 voxels)"},
  };
  // The two cases fail differently: one inside a test writer after it has written something, the
  // other because the built-in PNG writer does not take a volume.
  for (const auto &c : cases)
  {
    const std::string path = PathOf(c.file);
    WriteText(path, "old content");
    try
    {
      vexo::IOUtil::Save(c.data, path);
      ADD_FAILURE() << "no exception for " << path;
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_THAT(error.GetDescription(), HasSubstr(c.reason));
    }
    // Reading "partial" here would mean that the writer worked directly on the target.
    EXPECT_EQ(vexotest::ReadFile(path), "old content");
  }
  // An entry besides the two old files would be a temporary folder left behind by a failed save.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"old.png", "old.vexoout"}));
}

TEST_F(VexoIOUtilTest, WriterQueriesAnswerAsSaveWouldWithoutWriting)
{
  // Neither of these two extensions ends in the other after a dot, so each file name below matches
  // one of them.
  TestWriter named("named writer", {"vexoout", "vexo.out"});
  AnyNameWriter anyName("any-name writer", {"own"});
  for (auto *writer : std::initializer_list<TestWriter *>{&named, &anyName})
    writer->RegisterService(Context());
  auto image = vexo::Image::New();
  const unsigned int sizes[2] = {2, 2};
  image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1), 2, sizes);
  auto data = TestData::New();

  // The extension a writer lists, the longest one.
  const std::pair<const char *, const char *> extensions[] = {
    {"a.vexoout", ".vexoout"}, {"A.VEXOOUT", ".vexoout"}, {"a.vexo.out", ".vexo.out"}, {"ct.nii.gz", ".nii.gz"},
    {"b.own", ".own"},         {"b.hdf5", ""},            {"b", ""},                  {".nrrd", ""},
    {"a.nrrd/b", ""},
  };
  for (const auto &[name, extension] : extensions)
    EXPECT_EQ(extension, vexo::IOUtil::WriterExtension(PathOf(name))) << name;

  // An empty problem stands for a save that would go through. TestData and the image swap places
  // between ".vexoout" and ".nrrd": the extension has a writer both times, but one of the two is
  // refused.
  const struct
  {
    const vexo::BaseData *data;
    const char *file;
    std::string problem;
  } cases[] = {
    {data, "a.vexoout", ""},
    {data, "b.own", ""},                                                    // the any-name writer
    {data, "b.hdf5", "no writer for the extension \".hdf5\""},               // ... under its own extension only
    {data, "a.nrrd", "no writer for the extension \".nrrd\" accepts it"},
    {image, "a.nrrd", ""},
    {image, "a.vexoout", "no writer for the extension \".vexoout\" accepts it"},
    {image, "b.hdf5", "no writer for the extension \".hdf5\""},
    {image, "b", "no writer for files without an extension"},
  };
  for (const auto &c : cases)
  {
    const std::string path = PathOf(c.file);
    EXPECT_EQ(c.problem, vexo::IOUtil::WriterProblem(c.data, path)) << c.file;
    // Accepted cases are not saved, because the test ends by checking that the folder is still
    // empty.
    if (c.problem.empty())
      continue;
    // Save finds the same: its message ends in the same reason.
    try
    {
      vexo::IOUtil::Save(c.data, path);
      ADD_FAILURE() << "saved " << path;
    }
    catch (const vexo::Exception &error)
    {
      // WriterProblem gives the bare reason; Save puts the class name and the path in front, so
      // the two must stay word for word the same.
      EXPECT_EQ("Cannot save " + std::string(c.data->GetNameOfClass()) + " data to \"" + path + "\": " + c.problem, error.GetDescription());
    }
  }
  EXPECT_EQ("no data given", vexo::IOUtil::WriterProblem(nullptr, PathOf("a.nrrd")));
  EXPECT_EQ(Entries(), (std::vector<std::string>{}));
}

TEST_F(VexoIOUtilTest, WriterFailuresNameThePathNotTheTemporaryFile)
{
  /** Fails naming where it was told to write, as most libraries do. */
  class NamingWriter : public TestWriter
  {
  public:
    NamingWriter() : TestWriter("naming writer", {"vexoout"}) {}
    // Throws without creating a file. GetOutputLocation is the place the writer was told to use,
    // which during a save is not the final path.
    void Write() override { throw std::runtime_error("cannot open " + this->GetOutputLocation() + " for writing"); }
    NamingWriter *Clone() const override { return new NamingWriter(*this); }
  };
  NamingWriter writer;
  writer.RegisterService(Context());
  const std::string path = PathOf("x.vexoout");
  try
  {
    vexo::IOUtil::Save(TestData::New(), path);
    FAIL() << "saved " << path;
  }
  catch (const vexo::Exception &error)
  {
    // The final path is expected twice: in the part that Save adds and within the writer's own
    // text, where it has to replace the temporary location.
    EXPECT_EQ("Cannot save \"" + path + "\" with the writer \"naming writer\": cannot open " + path + " for writing", error.GetDescription());
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{}));
}

TEST_F(VexoIOUtilTest, FileIOServesAsReaderAndWriterUntilUnregistered)
{
  TestFileIO io;
  // Gives a pair of registrations, one for each role of the object; both hold a valid reference
  // until the service is unregistered.
  const auto registrations = io.RegisterService(Context());
  EXPECT_TRUE(registrations.first.GetReference());
  EXPECT_TRUE(registrations.second.GetReference());

  auto data = TestData::New();
  data->text = "round-trip";
  vexo::IOUtil::Save(data, PathOf("a.vexoio"));
  auto loaded = vexo::IOUtil::Load<TestData>(PathOf("a.vexoio"));
  ASSERT_TRUE(loaded.IsNotNull());
  EXPECT_EQ(loaded->text, "round-trip");

  // One call withdraws both roles, so both references must turn invalid.
  io.UnregisterService();
  EXPECT_FALSE(registrations.first.GetReference());
  EXPECT_FALSE(registrations.second.GetReference());
  // The saved file is still in the folder; it is the reader that has gone.
  EXPECT_THROW(vexo::IOUtil::Load(PathOf("a.vexoio")), vexo::Exception);
}

// A plain TEST without the fixture: no module is registered, and none is needed, since the null
// context is refused with an exception.
TEST(VexoIOUtilRegistration, RegistrationNeedsAModuleContext)
{
  TestReader reader("Test reader", {"vexotest"});
  EXPECT_THROW(reader.RegisterService(nullptr), vexo::Exception);
}

TEST(VexoIOUtilRegistration, BuiltInServicesBelongToTheVexoCoreModule)
{
  // The pointer argument is used just for its type, never dereferenced, so callers pass a typed
  // null to choose between readers and writers.
  const auto descriptionsOf = [](auto *serviceType, const std::string &module = "VexoCore") {
    using Service = std::remove_pointer_t<decltype(serviceType)>;
    std::vector<std::string> descriptions;
    us::ServiceRegistry &registry = us::ServiceRegistry::Instance();
    // A reference may have no module, so that is checked before its name is asked for. The filter
    // keeps out services that other modules have registered.
    for (const auto &reference : registry.GetServiceReferences<Service>())
      if (reference.GetModule() != nullptr && reference.GetModule()->GetName() == module)
        descriptions.push_back(registry.GetService(reference)->GetDescription());
    // Sorting makes the result independent of the order of registration. It goes by character
    // code, so "PNG image" comes before "Planar figure", and the expected lists must follow that.
    std::sort(descriptions.begin(), descriptions.end());
    return descriptions;
  };
  // The lists are exact, so adding, removing or renaming a built-in service means changing them.
  // "DICOM image", "Point set" and "Project file" appear among the readers but not among the
  // writers.
  EXPECT_EQ(descriptionsOf(static_cast<vexo::IFileReader *>(nullptr)),
            (std::vector<std::string>{"BMP image", "DICOM image", "JPEG image", "MetaImage", "NIfTI image", "NRRD image", "PNG image", "Planar figure", "Point set", "Project file", "TIFF image"}));
  EXPECT_EQ(descriptionsOf(static_cast<vexo::IFileWriter *>(nullptr)),
            (std::vector<std::string>{"BMP image", "JPEG image", "MetaImage", "NIfTI image", "NRRD image", "PNG image", "Planar figure", "TIFF image"}));
  // Surfaces come with VexoCoreVtk, which this test loads.
  EXPECT_EQ(descriptionsOf(static_cast<vexo::IFileReader *>(nullptr), "VexoCoreVtk"), std::vector<std::string>{"Surface"});
  EXPECT_EQ(descriptionsOf(static_cast<vexo::IFileWriter *>(nullptr), "VexoCoreVtk"), std::vector<std::string>{"Surface"});
}
