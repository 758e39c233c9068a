/*
 * Checks that a trained forest survives saving and loading, and that a file which is no sound
 * forest is refused with an error naming the file and the reason. Tests train a small classifier,
 * write it into the fixture's scratch folder and compare what comes back, either through
 * vexo::IOUtil or by calling the reader and writer object directly. Damaged input is made from a
 * sound file by EditedFile, which changes single datasets through the HDF5 C API. Its destructor
 * closes the file, and that has to happen before the code under test opens the same path.
 */
#include "vexorandomforestfileio.h"

#include <hdf5.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vigra/random_forest_hdf5_impex.hxx>

#include "quolog.h"
#include "vexoforesttesthelpers.h"
#include "vexohdf5filechecks.h"
#include "vexohdf5testhelpers.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"
#include "vexopurfclassifier.h"

namespace
{
  namespace fs = std::filesystem;
  using ::testing::ElementsAre;
  using ::testing::HasSubstr;
  using Classifier = vexo::VigraRandomForestClassifier;

  // The forest has two feature columns, but the number of names is free: other tests pass one or
  // three names and still expect them to be saved.
  Classifier::Pointer TrainedClassifier(int trees, const std::vector<std::string> &names = {"mean", "variance"})
  {
    auto classifier = vexotest::TrainedForest(trees, vexotest::TwoBlobs(60));
    classifier->SetItemList(names);
    return classifier;
  }

  // Reads in binary mode, so the result is byte for byte what is on disk. A file that cannot be
  // opened gives an empty string, not a failure.
  std::string Bytes(const fs::path &path)
  {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  /** An HDF5 file opened for changes, to build damaged forest files from sound ones. */
  class EditedFile
  {
  public:
    // A failed open is recorded as a test failure but does not stop the test. Used as a temporary,
    // as in EditedFile(path).Delete(...), the object closes the file at the end of that statement,
    // so the next statement can open it again.
    explicit EditedFile(const fs::path &path) : m_Id(H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT)) { EXPECT_GE(m_Id, 0); }
    ~EditedFile() { H5Fclose(m_Id); }

    // Returns the values as one flat list whatever the dataset's shape. HDF5 converts them from
    // the stored type to int. The vector must have its full size before H5Dread, which writes
    // straight into its memory.
    std::vector<int> ReadInts(const char *name) const
    {
      const hid_t dataset = H5Dopen2(m_Id, name, H5P_DEFAULT);
      const hid_t space = H5Dget_space(dataset);
      std::vector<int> values(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
      H5Dread(dataset, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
      H5Sclose(space);
      H5Dclose(dataset);
      return values;
    }
    // Takes the count from the dataspace alone; no values are read, so the element type does not
    // matter.
    std::size_t Elements(const char *name) const
    {
      const hid_t dataset = H5Dopen2(m_Id, name, H5P_DEFAULT);
      const hid_t space = H5Dget_space(dataset);
      const auto elements = static_cast<std::size_t>(H5Sget_simple_extent_npoints(space));
      H5Sclose(space);
      H5Dclose(dataset);
      return elements;
    }
    // The dataset keeps its dimensions, and H5S_ALL makes HDF5 take as many values as it has
    // elements. `values` must therefore hold at least that many, as a list from ReadInts with
    // unchanged length does.
    void WriteInts(const char *name, const std::vector<int> &values)
    {
      const hid_t dataset = H5Dopen2(m_Id, name, H5P_DEFAULT);
      EXPECT_GE(H5Dwrite(dataset, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
      H5Dclose(dataset);
    }
    // Only for datasets of one element: with H5S_ALL, a larger one would make HDF5 read past
    // `value`.
    void WriteDouble(const char *name, double value)
    {
      const hid_t dataset = H5Dopen2(m_Id, name, H5P_DEFAULT);
      EXPECT_GE(H5Dwrite(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &value), 0);
      H5Dclose(dataset);
    }
    // Removes the link, which frees the name. The Replace methods depend on this, because
    // H5Dcreate2 fails on a name that is still in use.
    void Delete(const char *name) { EXPECT_GE(H5Ldelete(m_Id, name, H5P_DEFAULT), 0); }
    // HDF5 does not look for the target when it creates an external link, so "elsewhere.h5" need
    // not exist.
    void AddExternalLink(const char *name) { EXPECT_GE(H5Lcreate_external("elsewhere.h5", "/", m_Id, name, H5P_DEFAULT, H5P_DEFAULT), 0); }
    /** Replaces a dataset by one of doubles of the given HDF5 dimensions. */
    void ReplaceWithDoubles(const char *name, std::vector<hsize_t> dimensions, double value)
    {
      this->Delete(name);
      hsize_t elements = 1;
      // The dimensions {1, 99} give 1 x 99 = 99 elements, each set to the same value.
      for (hsize_t d : dimensions)
        elements *= d;
      const std::vector<double> values(static_cast<std::size_t>(elements), value);
      const hid_t space = H5Screate_simple(static_cast<int>(dimensions.size()), dimensions.data(), nullptr);
      const hid_t dataset = H5Dcreate2(m_Id, name, H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
      EXPECT_GE(H5Dwrite(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
      H5Dclose(dataset);
      H5Sclose(space);
    }
    /** Replaces a dataset by a chunked one that declares 2^40 doubles and stores none. */
    void ReplaceWithHugeDataset(const char *name)
    {
      this->Delete(name);
      // 2^40 doubles of 8 bytes would take 8 TiB. Since nothing is written, no chunk is allocated
      // and the file stays small; only the declared size is huge.
      const hsize_t dimensions[1] = {hsize_t(1) << 40};
      const hsize_t chunk[1] = {1024};
      const hid_t space = H5Screate_simple(1, dimensions, nullptr);
      const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
      H5Pset_chunk(properties, 1, chunk);
      const hid_t dataset = H5Dcreate2(m_Id, name, H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, properties, H5P_DEFAULT);
      EXPECT_GE(dataset, 0);
      H5Dclose(dataset);
      H5Pclose(properties);
      H5Sclose(space);
    }
    /** Replaces a dataset by one text of variable length, as the forest file stores its item names. */
    void ReplaceWithText(const char *name, const std::string &text)
    {
      this->Delete(name);
      const hsize_t dimensions[1] = {1};
      const hid_t space = H5Screate_simple(1, dimensions, nullptr);
      // A variable-length text is a C string type whose size is H5T_VARIABLE. The type is a copy
      // because the predefined H5T_C_S1 cannot be changed, and the copy has to be closed again.
      const hid_t type = H5Tcopy(H5T_C_S1);
      H5Tset_size(type, H5T_VARIABLE);
      const hid_t dataset = H5Dcreate2(m_Id, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
      // For variable-length text HDF5 expects an array of char pointers, hence the address of
      // `data` below and not `data` itself. An empty text is written as a pointer to an empty
      // string, not as a null pointer.
      const char *data = text.c_str();
      EXPECT_GE(H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, &data), 0);
      H5Dclose(dataset);
      H5Tclose(type);
      H5Sclose(space);
    }
    // H5Lexists answers 0 for a missing link and a negative value on failure; both count as absent
    // here.
    bool Exists(const char *name) const { return H5Lexists(m_Id, name, H5P_DEFAULT) > 0; }
    /** The path of the first tree's topology (vigra pads the tree numbers to the count's digits). */
    std::string FirstTopology() const
    {
      std::vector<std::string> names;
      // Collects the names of the root group's links in increasing name order. With padded
      // numbers, that order is also the order of the trees.
      H5Literate(
        m_Id, H5_INDEX_NAME, H5_ITER_INC, nullptr,
        [](hid_t, const char *name, const H5L_info_t *, void *found) {
          static_cast<std::vector<std::string> *>(found)->push_back(name);
          // Zero tells H5Literate to go on; a positive value would end the iteration early.
          return herr_t(0);
        },
        &names);
      for (const std::string &name : names)
        if (name.rfind("Tree_", 0) == 0)
          return "/" + name + "/topology";
      ADD_FAILURE() << "no tree group";
      return std::string();
    }
    // Unlike Elements, this keeps the shape, so 1 x 100 and 100 x 1 can be told apart. The rank is
    // asked first because the vector must have room for every dimension.
    std::vector<hsize_t> Dimensions(const char *name) const
    {
      const hid_t dataset = H5Dopen2(m_Id, name, H5P_DEFAULT);
      const hid_t space = H5Dget_space(dataset);
      std::vector<hsize_t> dimensions(static_cast<std::size_t>(H5Sget_simple_extent_ndims(space)));
      H5Sget_simple_extent_dims(space, dimensions.data(), nullptr);
      H5Sclose(space);
      H5Dclose(dataset);
      return dimensions;
    }

  private:
    hid_t m_Id;
  };

  /** Changes the topology of the forest file's first tree; `edit` also gets the number of its
   *  parameters. The root node is a split node: type, parameter address, children, column at 2 .. 6. */
  void EditFirstTree(const fs::path &path, const std::function<void(std::vector<int> &, std::size_t)> &edit)
  {
    // Stays open until the function returns, also when the assertion below ends it early.
    EditedFile file(path);
    const std::string topologyName = file.FirstTopology();
    std::vector<int> topology = file.ReadInts(topologyName.c_str());
    // The edits use fixed positions that hold only for a split node at the root. If the root is
    // something else, this leaves the function with the file unchanged.
    ASSERT_EQ(topology[2], vigra::i_ThresholdNode);
    // The parameters lie beside the topology in the same tree group: "/Tree_0/topology" becomes
    // "/Tree_0/parameters".
    const std::string parameters = topologyName.substr(0, topologyName.rfind('/')) + "/parameters";
    edit(topology, file.Elements(parameters.c_str()));
    file.WriteInts(topologyName.c_str(), topology);
  }

  // GoogleTest builds a new fixture object for each test, so no test sees another's files. Some
  // tests rely on this when they expect the folder to be empty at the end.
  class RandomForestFileIOTest : public ::testing::Test
  {
  protected:
    fs::path Path(const std::string &name) const { return m_Folder.Path() / name; }

    /** A forest file of `trees` trees from the two blobs, with two item names. */
    fs::path Saved(const std::string &name, int trees = 10)
    {
      const fs::path path = this->Path(name);
      vexo::IOUtil::Save(TrainedClassifier(trees), path.string());
      return path;
    }

    vexotest::ScratchFolder m_Folder{"vexo-forest-io"};
  };

  // The file is loaded by a separate program and its printed prediction compared with that of the
  // classifier still in memory here. Nothing but the file can carry the forest across.
  TEST_F(RandomForestFileIOTest, RoundTripInANewProcess)
  {
    // The empty name in the middle must keep its place; dropping it would move "first order" to
    // the second position.
    auto classifier = TrainedClassifier(10, {"mean", "", "first order"});
    classifier->SetMaximumTreeDepth(12);
    // Weights run from 0 to 2.25 in steps of 0.25, which binary doubles hold exactly, and each
    // tree gets a different one, so a changed order would show.
    for (int tree = 0; tree < 10; ++tree)
      classifier->SetTreeWeight(tree, 0.25 * tree);
    const fs::path path = this->Path("blobs.forest");
    vexo::IOUtil::Save(classifier, path.string());

    const vexotest::ProgramRun run = vexotest::RunProgram(m_Folder.Path(), VEXO_FOREST_FILE_PROBE, {path.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, vexotest::DescribePrediction(*classifier));
    EXPECT_THAT(run.out, HasSubstr("names [mean] [] [first order]\n"));

    auto loaded = vexo::IOUtil::Load<Classifier>(path.string());
    ASSERT_TRUE(loaded.IsNotNull());
    int depth = 0;
    EXPECT_TRUE(loaded->GetPropertyList()->GetIntProperty(vexo::ForestParameterKeys::TreeDepth, depth));
    EXPECT_EQ(depth, 12);
    int trees = 0;
    EXPECT_TRUE(loaded->GetPropertyList()->GetIntProperty(vexo::ForestParameterKeys::TreeCount, trees));
    EXPECT_EQ(trees, 10);
  }

  TEST_F(RandomForestFileIOTest, ValuesKeptInAnotherFileAreRefused)
  {
    // The first tree's topology with its values in another file, a regular file or a named pipe that
    // nobody writes; each load in a process of its own that `timeout` ends after 10 seconds. Before
    // the check, the forest loaded from the regular file and the load waited on the pipe.
    const fs::path sound = this->Saved("sound.forest", 3);
    const fs::path path = this->Path("outside.forest"), outside = this->Path("outside.bin");
    for (const vexotest::OutsideStorage storage : {vexotest::OutsideStorage::ExternalRaw, vexotest::OutsideStorage::Virtual})
      for (const bool pipe : {false, true})
      {
        SCOPED_TRACE(std::string(vexotest::OutsideStorageName(storage)) + (pipe ? ", a named pipe" : ", a regular file"));
        fs::copy_file(sound, path, fs::copy_options::overwrite_existing);
        // The round before may have left a named pipe under this name; fs::remove does nothing
        // when there is no such file.
        fs::remove(outside);
        const std::string topology = EditedFile(path).FirstTopology();
        vexotest::MoveValuesOutside(path, topology, storage, outside);
        if (pipe)
        {
          // mkfifo fails if the path already exists, so the regular file has to go first.
          fs::remove(outside);
          ASSERT_EQ(0, ::mkfifo(outside.c_str(), 0600));
        }
        const vexotest::ProgramRun run = vexotest::RunProgramGuarded(m_Folder.Path(), VEXO_FOREST_FILE_PROBE, {path.string()});
        // Checked before the exit code, so that a load that hangs is reported as such and not as a
        // wrong code.
        ASSERT_NE(run.exitCode, vexotest::TimedOut) << "the load waited";
        EXPECT_EQ(run.exitCode, 1);
        // The reader names datasets without the leading slash, which substr(1) drops.
        EXPECT_THAT(run.err, HasSubstr("Cannot read the forest file \"" + path.string() + "\": the dataset \"" + topology.substr(1) + "\" " +
                                       vexo::imagefilechecks::OutsideValuesText));
      }
  }

  // Had groups of the first ten trees stayed in the file, they would not fit the four trees of the
  // second save.
  TEST_F(RandomForestFileIOTest, ARewriteWithFewerTreesLoadsThatCount)
  {
    const fs::path path = this->Saved("rewritten.forest", 10);
    vexo::IOUtil::Save(TrainedClassifier(4), path.string());
    auto loaded = vexo::IOUtil::Load<Classifier>(path.string());
    EXPECT_EQ(loaded->GetRandomForest().trees_.size(), 4u);
    EXPECT_EQ(loaded->GetTreeWeights(), Eigen::MatrixXd::Ones(4, 1));
  }

  TEST_F(RandomForestFileIOTest, AnHdf5NameGetsTheSameFile)
  {
    // The writer lists ".hdf5" besides ".forest": the facade uses a writer only for its own
    // extensions, and the serializer and the image-folder training save forests as ".hdf5".
    auto classifier = TrainedClassifier(5);
    vexo::IOUtil::Save(classifier, this->Path("a.forest").string());
    vexo::IOUtil::Save(classifier, this->Path("a.hdf5").string());
    EXPECT_EQ(Bytes(this->Path("a.forest")), Bytes(this->Path("a.hdf5")));
    EXPECT_EQ(".hdf5", vexo::IOUtil::WriterExtension(this->Path("a.hdf5").string()));
    // Other names are refused, and the reader still takes ".forest" files only.
    EXPECT_EQ("no writer for the extension \".nrrd\" accepts it", vexo::IOUtil::WriterProblem(classifier, this->Path("a.nrrd").string()));
    // The two messages differ: for ".nrrd" there are writers but none takes a classifier, for
    // ".h5" there is no writer at all.
    EXPECT_EQ("no writer for the extension \".h5\"", vexo::IOUtil::WriterProblem(classifier, this->Path("a.h5").string()));
    // "a.hdf5" exists and holds a valid forest, so it is the extension alone that is refused.
    EXPECT_THAT([&] { vexo::IOUtil::Load(this->Path("a.hdf5").string()); },
                ::testing::ThrowsMessage<vexo::Exception>(HasSubstr("no reader for the extension \".hdf5\"")));
    EXPECT_FALSE(fs::exists(this->Path("a.nrrd")));
  }

  TEST_F(RandomForestFileIOTest, TreeWeightsAreStoredAsOneRow)
  {
    auto classifier = TrainedClassifier(100);
    for (int tree = 0; tree < 100; ++tree)
      classifier->SetTreeWeight(tree, tree % 3);
    const Eigen::MatrixXd weights = classifier->GetTreeWeights();
    const fs::path path = this->Path("hundred.forest");
    vexo::IOUtil::Save(classifier, path.string());
    // In memory the weights are one column of 100 rows; in the file they are one row of 100.
    EXPECT_THAT(EditedFile(path).Dimensions("/_vexoOptions/treeWeights"), ElementsAre(1, 100));
    EXPECT_EQ(vexo::IOUtil::Load<Classifier>(path.string())->GetTreeWeights(), weights);

    // weights that are not one per tree are written as the ones prediction would use
    classifier->SetTreeWeights(Eigen::MatrixXd::Constant(3, 2, 5.0));
    // The 3 x 2 matrix has six values for 100 trees, so 100 ones are stored in its place.
    vexo::IOUtil::Save(classifier, path.string());
    EXPECT_EQ(vexo::IOUtil::Load<Classifier>(path.string())->GetTreeWeights(), Eigen::MatrixXd::Ones(100, 1));
  }

  TEST_F(RandomForestFileIOTest, ItemNames)
  {
    const struct
    {
      const char *label;
      std::string text;
      std::vector<std::string> names;
    } cases[] = {
      {"every name ends with a semicolon", "a;b;c;", {"a", "b", "c"}},
      {"no names", "", {}},
      {"an empty name counts, text after the last semicolon does not", "a;;b", {"a", ""}},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      // Saving again puts back a sound file, so each text replaces the original names and not
      // those of the case before.
      const fs::path path = this->Saved("names.forest");
      EditedFile(path).ReplaceWithText("/_vexoOptions/itemList", c.text);
      EXPECT_EQ(vexo::IOUtil::Load<Classifier>(path.string())->GetItemList(), c.names);
    }

    // names are stored without escaping: a semicolon splits a name
    auto classifier = TrainedClassifier(2, {"x;y"});
    // The name is stored as "x;y;", which reads back as two names.
    const fs::path path = this->Path("split.forest");
    vexo::IOUtil::Save(classifier, path.string());
    EXPECT_THAT(vexo::IOUtil::Load<Classifier>(path.string())->GetItemList(), ElementsAre("x", "y"));
  }

  TEST_F(RandomForestFileIOTest, APlainVigraForestFile)
  {
    // vigra's own forest file, without "/_vexoOptions": the forest, no names, no weights of its own;
    // reading changes nothing in the file.
    const fs::path path = this->Path("plain.forest");
    {
      // The block closes vigra's file before its bytes are taken below.
      vigra::HDF5File file(path.string(), vigra::HDF5File::New);
      vigra::rf_export_HDF5(TrainedClassifier(6)->GetRandomForest(), file, "");
    }
    const std::string before = Bytes(path);
    auto loaded = vexo::IOUtil::Load<Classifier>(path.string());
    EXPECT_EQ(loaded->GetRandomForest().trees_.size(), 6u);
    EXPECT_TRUE(loaded->GetItemList().empty());
    EXPECT_EQ(loaded->GetTreeWeights().size(), 0);
    // Predicting fills in the missing weights, one of 1 per tree; loading alone leaves them empty.
    loaded->Predict(vexotest::GridRows());
    EXPECT_EQ(loaded->GetTreeWeights(), Eigen::MatrixXd::Ones(6, 1));
    // Compared before EditedFile opens the file for changes, which could itself alter the bytes.
    EXPECT_EQ(Bytes(path), before);
    EXPECT_FALSE(EditedFile(path).Exists("/_vexoOptions"));
  }

  TEST_F(RandomForestFileIOTest, ReaderConfidence)
  {
    const fs::path sound = this->Saved("sound.forest");
    // The three copies have the same sound content, so only their names can change the answer.
    fs::copy_file(sound, this->Path("model.FOREST"));
    fs::copy_file(sound, this->Path("a.tar.forest"));
    fs::copy_file(sound, this->Path("forest"));
    std::ofstream(this->Path("text.forest")) << "not a forest\n";
    {
      // A real HDF5 file with the right extension, so only its content can make the reader
      // decline.
      vigra::HDF5File file(this->Path("empty.forest").string(), vigra::HDF5File::New);
      file.write("something", 1.0);
    }
    const struct
    {
      const char *name;
      vexo::IFileIO::ConfidenceLevel confidence;
    } cases[] = {
      {"sound.forest", vexo::IFileIO::Supported},
      {"a.tar.forest", vexo::IFileIO::Supported},
      {"model.FOREST", vexo::IFileIO::Unsupported}, // the extension is compared exactly
      {"forest", vexo::IFileIO::Unsupported},
      {"text.forest", vexo::IFileIO::Unsupported},
      {"empty.forest", vexo::IFileIO::Unsupported}, // HDF5 without the forest's groups
      {"missing.forest", vexo::IFileIO::Unsupported},
    };
    vexo::RandomForestFileIO io;
    for (const auto &c : cases)
    {
      // The class is both reader and writer, and both sides have a SetInput and a
      // GetConfidenceLevel; the qualified name picks the side.
      io.vexo::AbstractFileReader::SetInput(this->Path(c.name).string());
      EXPECT_EQ(io.vexo::AbstractFileIOReader::GetConfidenceLevel(), c.confidence) << c.name;
    }
  }

  TEST_F(RandomForestFileIOTest, WriterConfidenceAndMissingInput)
  {
    vexo::RandomForestFileIO io;
    const auto forest = TrainedClassifier(2);
    io.vexo::AbstractFileWriter::SetInput(forest);
    EXPECT_EQ(io.vexo::AbstractFileIOWriter::GetConfidenceLevel(), vexo::IFileIO::Supported);
    const auto positiveUnlabelled = vexo::PURFClassifier::New();
    io.vexo::AbstractFileWriter::SetInput(positiveUnlabelled);
    EXPECT_EQ(io.vexo::AbstractFileIOWriter::GetConfidenceLevel(), vexo::IFileIO::Unsupported);

    // no input, or no output location: an error is logged, nothing is written and nothing thrown
    quolog::ScopedCapture capture;
    // The three calls below fail in turn for a missing input, an empty output location and an
    // empty input location. Their messages are checked by position, so the order matters.
    io.vexo::AbstractFileWriter::SetInput(nullptr);
    io.SetOutputLocation(this->Path("none.forest").string());
    EXPECT_NO_THROW(io.Write());
    // The input is set again so that only the location is missing.
    io.vexo::AbstractFileWriter::SetInput(forest);
    io.SetOutputLocation("");
    EXPECT_NO_THROW(io.Write());
    io.vexo::AbstractFileReader::SetInput("");
    EXPECT_TRUE(io.Read().empty());
    EXPECT_TRUE(fs::is_empty(m_Folder.Path()));
    ASSERT_EQ(capture.Messages().size(), 3u);
    EXPECT_EQ(capture.Messages()[1].text, "Sorry, filename has not been set!");
    EXPECT_EQ(capture.Messages()[2].text, "Sorry, filename has not been set!");
    EXPECT_EQ(capture.Messages()[2].level, quolog::Error);

    // the facade finds no writer for the positive-unlabelled classifier
    EXPECT_THROW(vexo::IOUtil::Save(positiveUnlabelled, this->Path("pu.forest").string()), vexo::Exception);
  }

  TEST_F(RandomForestFileIOTest, AnUntrainedForestIsNotWritten)
  {
    const fs::path path = this->Path("untrained.forest");
    EXPECT_THAT([&] { vexo::IOUtil::Save(Classifier::New(), path.string()); },
                ::testing::ThrowsMessage<vexo::Exception>(HasSubstr("has not been trained yet")));
    EXPECT_TRUE(fs::is_empty(m_Folder.Path()));
  }

  TEST_F(RandomForestFileIOTest, ReadingAndWritingSwitchToTheCLocale)
  {
    const fs::path path = this->Saved("locale.forest");
    for (const bool reading : {false, true})
    {
      // Set anew in each round, because the round before leaves the process in the "C" locale. A
      // null result means that the locale is not installed.
      if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";
      if (reading)
        vexo::IOUtil::Load(path.string());
      else
        vexo::IOUtil::Save(TrainedClassifier(2), path.string());
      // With a null name setlocale only reports the current locale. The call under test has
      // already returned, so the switch is expected to outlast it.
      EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C") << (reading ? "reading" : "writing");
    }
  }

  TEST_F(RandomForestFileIOTest, HostileFilesAreRefused)
  {
    // Each case damages a sound copy in one way and names a part of the expected message. For the
    // topology edits, entries 4 and 5 are the root's children and 6 is its column: a child set to
    // 2 points back at the root, and column 2 is one too many where only 0 and 1 exist.
    const struct
    {
      const char *label;
      std::function<void(const fs::path &)> damage;
      const char *reason;
    } cases[] = {
      {"truncated",
       [](const fs::path &path) {
         // The bytes must be read before the stream below opens the same path, since opening it
         // empties the file.
         const std::string bytes = Bytes(path);
         std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
       },
       "not an HDF5 file"},
      {"not HDF5", [](const fs::path &path) { std::ofstream(path, std::ios::trunc) << "Tree_0\n"; }, "not an HDF5 file"},
      {"missing field", [](const fs::path &path) { EditedFile(path).Delete("/_options/mtry_"); }, "\"_options/mtry_\" is missing"},
      {"external link", [](const fs::path &path) { EditedFile(path).AddExternalLink("/Tree_extra"); }, "is a soft or external link"},
      {"tree count differs from the tree groups", [](const fs::path &path) { EditedFile(path).WriteDouble("/_options/tree_count_", 101); },
       "it holds 100 tree groups, but its options count 101 trees"},
      {"child out of range",
       [](const fs::path &path) { EditFirstTree(path, [](std::vector<int> &topology, std::size_t) { topology[4] = 1000000; }); },
       "refers to the node 1000000 outside the tree"},
      {"cycle", [](const fs::path &path) { EditFirstTree(path, [](std::vector<int> &topology, std::size_t) { topology[5] = 2; }); },
       "reaches the node 2 twice"},
      {"column too large", [](const fs::path &path) { EditFirstTree(path, [](std::vector<int> &topology, std::size_t) { topology[6] = 2; }); },
       "splits on the column 2 of 2"},
      {"parameter past the end",
       [](const fs::path &path) {
         // Addresses count from 0, so the number of parameters is itself the first address past
         // the end.
         EditFirstTree(path, [](std::vector<int> &topology, std::size_t parameters) { topology[3] = static_cast<int>(parameters); });
       },
       "lies outside the tree"},
      {"99 tree weights for 100 trees", [](const fs::path &path) { EditedFile(path).ReplaceWithDoubles("/_vexoOptions/treeWeights", {1, 99}, 1.0); },
       "one weight for each of the 100 trees"},
      {"a tree weight that is not finite",
       [](const fs::path &path) { EditedFile(path).ReplaceWithDoubles("/_vexoOptions/treeWeights", {1, 100}, std::nan("")); },
       "not finite"},
      {"2^40 elements declared", [](const fs::path &path) { EditedFile(path).ReplaceWithHugeDataset("/_ext_param/class_weights_"); },
       "declares 1099511627776 elements"},
      {"a field out of range", [](const fs::path &path) { EditedFile(path).WriteDouble("/_ext_param/column_count_", 1e300); },
       "\"_ext_param/column_count_\" is out of range"},
      {"a maximum depth that is no depth", [](const fs::path &path) { EditedFile(path).WriteDouble("/_ext_param/max_tree_depth", 2.5); },
       "which is no tree depth"},
    };
    // The count of 100 matters, as several expected messages and the replaced weights are built on
    // it.
    const fs::path sound = this->Saved("sound.forest", 100);
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      const fs::path path = this->Path("hostile.forest");
      // Every case starts from the sound file again, so damages do not add up.
      fs::copy_file(sound, path, fs::copy_options::overwrite_existing);
      c.damage(path);

      vexo::RandomForestFileIO io;
      io.vexo::AbstractFileReader::SetInput(path.string());
      try
      {
        io.Read();
        // Reached only when Read returns normally; without it, an accepted file would pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
      }
      catch (const vexo::Exception &error)
      {
        EXPECT_THAT(error.what(), HasSubstr("Cannot read the forest file \"" + path.string() + "\""));
        EXPECT_THAT(error.what(), HasSubstr(c.reason));
      }
      // through the facade the error names the file as well
      EXPECT_THAT([&] { vexo::IOUtil::Load(path.string()); },
                  ::testing::ThrowsMessage<vexo::Exception>(HasSubstr("\"" + path.string() + "\"")));
    }
  }
} // namespace
