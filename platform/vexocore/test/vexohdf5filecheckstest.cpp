// The walk over every dataset and link of an HDF5 file before any library reads a value: values
// kept in another file (external raw storage, a virtual dataset) and external links are refused,
// naming the dataset or link, and the walk itself never opens the other file. Every refusal of
// another file runs in a child process that an alarm ends after 10 seconds; the other files are
// named pipes nobody writes or regular files. The image check also bounds the values the datasets
// declare by what the file can hold.

#include "vexoiotesthelpers.h"

#include "vexohdf5filechecks.h"
#include "vexohdf5testhelpers.h"

#include <sys/stat.h>

#include <functional>

namespace
{
  namespace fs = std::filesystem;
  namespace checks = vexo::imagefilechecks;
  using vexo_io_test::RunGuarded;
  using vexotest::OutsideStorage;

  /** A small file of a dataset "a" of 4 ints at the root, a dataset "b" of 3 doubles in the group
   *  "g", and a soft link "s" to "/g/b". */
  void WriteSoundFile(const fs::path &path)
  {
    const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    const int ints[4] = {1, 2, 3, 4};
    const double doubles[3] = {0.5, 1.5, 2.5};
    const hsize_t four[1] = {4}, three[1] = {3};
    const hid_t fourSpace = H5Screate_simple(1, four, nullptr), threeSpace = H5Screate_simple(1, three, nullptr);
    const hid_t a = H5Dcreate2(file, "a", H5T_NATIVE_INT, fourSpace, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    EXPECT_GE(H5Dwrite(a, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, ints), 0);
    const hid_t group = H5Gcreate2(file, "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    const hid_t b = H5Dcreate2(group, "b", H5T_NATIVE_DOUBLE, threeSpace, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    EXPECT_GE(H5Dwrite(b, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, doubles), 0);
    EXPECT_GE(H5Lcreate_soft("/g/b", file, "s", H5P_DEFAULT, H5P_DEFAULT), 0);
    H5Dclose(b);
    H5Gclose(group);
    H5Dclose(a);
    H5Sclose(threeSpace);
    H5Sclose(fourSpace);
    EXPECT_GE(H5Fclose(file), 0);
  }

  /** Adds a virtual dataset "v" of unlimited extent whose blocks of 4 ints come from the files
   *  `pattern` (one "%b" for the block's number). Its extent is found by opening those files. */
  void AddUnlimitedVirtualDataset(const fs::path &path, const std::string &pattern)
  {
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    const hsize_t block[1] = {4}, unlimited[1] = {H5S_UNLIMITED}, start[1] = {0}, count[1] = {H5S_UNLIMITED};
    const hid_t source = H5Screate_simple(1, block, nullptr);
    const hid_t space = H5Screate_simple(1, block, unlimited);
    EXPECT_GE(H5Sselect_hyperslab(space, H5S_SELECT_SET, start, block, count, block), 0);
    const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
    EXPECT_GE(H5Pset_virtual(properties, space, pattern.c_str(), "values", source), 0);
    const hid_t dataset = H5Dcreate2(file, "v", H5T_NATIVE_INT, space, H5P_DEFAULT, properties, H5P_DEFAULT);
    EXPECT_GE(dataset, 0);
    H5Dclose(dataset);
    H5Pclose(properties);
    H5Sclose(space);
    H5Sclose(source);
    EXPECT_GE(H5Fclose(file), 0);
  }

  void AddExternalLink(const fs::path &path, const char *name, const fs::path &target)
  {
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    EXPECT_GE(H5Lcreate_external(target.c_str(), "/values", file, name, H5P_DEFAULT, H5P_DEFAULT), 0);
    EXPECT_GE(H5Fclose(file), 0);
  }

  void MakeFifo(const fs::path &path)
  {
    fs::remove(path);
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)) << path;
  }

  /** The check's refusal; empty when the file passes. */
  std::string Refusal(const fs::path &path)
  {
    try
    {
      checks::CheckHdf5FileSelfContained(path.string());
    }
    catch (const checks::CheckFailure &refusal)
    {
      return refusal.what();
    }
    return "";
  }

  /** The image check's refusal; empty when the file passes. */
  std::string ImageRefusal(const fs::path &path)
  {
    try
    {
      checks::CheckHdf5ImageFile(path.string());
    }
    catch (const checks::CheckFailure &refusal)
    {
      return refusal.what();
    }
    return "";
  }

  using Hdf5FileCheckTest = vexo_io_test::TemporaryFolderTest;

  TEST_F(Hdf5FileCheckTest, AFileThatKeepsItsValuesPasses)
  {
    const fs::path sound = m_Folder / "sound.h5";
    WriteSoundFile(sound);
    EXPECT_EQ(Refusal(sound), "") << "a soft link that ends in the file";
    // a file that HDF5 does not open: HDF5 reads nothing from it
    WriteText(PathOf("text.h5"), "not HDF5\n");
    EXPECT_EQ(Refusal(m_Folder / "text.h5"), "");
  }

  TEST_F(Hdf5FileCheckTest, AnImageWhoseDatasetsDeclareMoreThanTheFileCanHoldIsRefused)
  {
    // The sound file declares 4 ints and 3 doubles (40 bytes); the walk meets "a", then "g/b".
    const fs::path sound = m_Folder / "sound.h5", huge = m_Folder / "huge.h5", together = m_Folder / "together.h5";
    WriteSoundFile(sound);
    EXPECT_EQ(ImageRefusal(sound), "");
    const auto bound = [](const fs::path &file) { return fs::file_size(file) * checks::DeflateRatio; };

    // 2^40 doubles stored nowhere: 2^43 bytes, and 16 of "a" before them.
    WriteSoundFile(huge);
    vexotest::DeclareValuesWithoutStoringThem(huge, "g/b", hsize_t(1) << 40);
    EXPECT_EQ(ImageRefusal(huge), "the datasets up to \"g/b\" (of 8796093022208 bytes) declare 8796093022224 bytes of values, more than the file's " +
                                    std::to_string(fs::file_size(huge)) + " bytes can hold");
    EXPECT_EQ(Refusal(huge), "") << "the forest's check bounds its datasets itself";

    // Each of two datasets declares 60 % of what the file can hold, together 120 %. The same
    // rewrites of another sound file give the file's size first.
    const fs::path probe = m_Folder / "probe.h5";
    WriteSoundFile(probe);
    vexotest::DeclareValuesWithoutStoringThem(probe, "a", 1024);
    vexotest::DeclareValuesWithoutStoringThem(probe, "g/b", 1024);
    const hsize_t ints = bound(probe) * 6 / 10 / 4, doubles = bound(probe) * 6 / 10 / 8;
    WriteSoundFile(together);
    vexotest::DeclareValuesWithoutStoringThem(together, "a", ints);
    vexotest::DeclareValuesWithoutStoringThem(together, "g/b", doubles);
    ASSERT_EQ(fs::file_size(together), fs::file_size(probe));
    EXPECT_EQ(ImageRefusal(together), "the datasets up to \"g/b\" (of " + std::to_string(8 * doubles) + " bytes) declare " +
                                        std::to_string(4 * ints + 8 * doubles) + " bytes of values, more than the file's " +
                                        std::to_string(fs::file_size(together)) + " bytes can hold");
    // Either alone fits.
    vexotest::DeclareValuesWithoutStoringThem(probe, "a", ints);
    EXPECT_EQ(ImageRefusal(probe), "");
  }

  TEST_F(Hdf5FileCheckTest, ValuesOrLinksInAnotherFileAreRefusedWithoutOpeningIt)
  {
    const fs::path file = m_Folder / "file.h5", outside = m_Folder / "outside.bin";
    const std::string outsideText = "\"" + outside.string() + "\"";
    const std::string dataset = std::string("the dataset \"g/b\" ") + checks::OutsideValuesText + " ";
    const struct
    {
      const char *label;
      std::function<void()> make;
      std::string refusal;
    } cases[] = {
      {"external raw storage in a regular file", [&] { vexotest::MoveValuesOutside(file, "g/b", OutsideStorage::ExternalRaw, outside); },
       dataset + "(external raw storage in " + outsideText + ")"},
      {"external raw storage in a named pipe",
       [&] {
         vexotest::MoveValuesOutside(file, "g/b", OutsideStorage::ExternalRaw, outside);
         MakeFifo(outside);
       },
       dataset + "(external raw storage in " + outsideText + ")"},
      {"a virtual dataset drawing on a regular file", [&] { vexotest::MoveValuesOutside(file, "g/b", OutsideStorage::Virtual, outside); },
       dataset + "(a virtual dataset drawing on " + outsideText + ")"},
      {"a virtual dataset drawing on a named pipe",
       [&] {
         vexotest::MoveValuesOutside(file, "g/b", OutsideStorage::Virtual, outside);
         MakeFifo(outside);
       },
       dataset + "(a virtual dataset drawing on " + outsideText + ")"},
      // HDF5 opens the sources of such a dataset as soon as its extent is asked for
      {"a virtual dataset of unlimited extent drawing on a named pipe",
       [&] {
         AddUnlimitedVirtualDataset(file, (m_Folder / "block%b.h5").string());
         MakeFifo(m_Folder / "block0.h5");
       },
       std::string("the dataset \"v\" ") + checks::OutsideValuesText + " (a virtual dataset drawing on \"" + (m_Folder / "block%b.h5").string() + "\")"},
      {"an external link to a named pipe",
       [&] {
         AddExternalLink(file, "g/e", outside);
         MakeFifo(outside);
       },
       std::string("the link \"g/e\" ") + checks::OutsideLinkText + " (an external link to " + outsideText + ")"},
      {"a named pipe in place of the file", [&] { MakeFifo(file); }, "the file \"" + file.string() + "\" is not a regular file (a named pipe)"},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      fs::remove(file);
      fs::remove(outside);
      WriteSoundFile(file);
      c.make();
      const vexo_io_test::Guarded checked = RunGuarded([&] { return Refusal(file); });
      EXPECT_TRUE(checked.finished) << "the check waited";
      EXPECT_EQ(checked.text, c.refusal);
    }
  }
} // namespace
