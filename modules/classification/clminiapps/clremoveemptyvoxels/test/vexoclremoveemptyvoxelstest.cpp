// Runs the built VexoCLRemoveEmptyVoxels and checks the packed files it writes and its help text.
// Its failures are in the small tools' error table.

#include "smalltooltesthelpers.h"

using namespace smalltooltest;

namespace
{
  // Fixture whose three input files share the 6 x 1 x 1 grid the program demands of a mask and its
  // images. ExpectPacked then holds each output to the single size and geometry that follow from
  // this mask.
  class RemoveEmptyVoxels : public SmallToolTest
  {
  protected:
    void SetUp() override
    {
      // Spacing 2 and origin 5 are not kept: packed images have spacing 1 and origin 0.
      WriteImage<unsigned char, 3>(Path("in/mask.nrrd"), {{6, 1, 1}}, {0, 3, 0, 7, 0, 3}, 2.0, 5.0);
      // Each value is its linear index plus one, so a packed value tells which voxel it came from.
      WriteImage<short, 3>(Path("in/short.nrrd"), {{6, 1, 1}}, {1, 2, 3, 4, 5, 6}, 2.0, 5.0);
      // Voxel 0 is non-zero here but zero in the mask: selecting by the image's own values would
      // keep 0.5 as well.
      WriteImage<float, 3>(Path("in/float.nrrd"), {{6, 1, 1}}, {0.5f, -1.25f, 0, 1e6f, 0, 2.5f});
    }

    void ExpectPacked(const std::string &name, itk::IOComponentEnum component, const std::vector<double> &values)
    {
      SCOPED_TRACE(name);
      const ImageFile file = ReadImage<3>(Path(name));
      EXPECT_EQ(component, file.component);
      EXPECT_EQ((std::vector<unsigned int>{3, 1, 1}), file.size);
      EXPECT_EQ((std::vector<double>{1, 1, 1}), file.spacing);
      EXPECT_EQ((std::vector<double>{0, 0, 0}), file.origin);
      EXPECT_EQ(values, file.values);
    }
  };

  TEST_F(RemoveEmptyVoxels, PacksTheMaskAndEverySlotUnderItsNonZeroVoxels)
  {
    // Slot 0 is given by its short option names and slot 1 by its long ones, so both spellings are
    // exercised.
    const auto run = Run(REMOVE_EMPTY_VOXELS_PROGRAM, {"-mi", "in/mask.nrrd", "-mo", "out/mask.nrrd", "-i0", "in/short.nrrd", "-o0",
                                                       "out/short.nrrd", "--input1", "in/float.nrrd", "--output1", "out/float.nrrd"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);
    // The non-zero mask voxels are 1, 3 and 5: the mask keeps its values, the slots become double.
    ExpectPacked("out/mask.nrrd", itk::IOComponentEnum::UCHAR, {3, 7, 3});
    ExpectPacked("out/short.nrrd", itk::IOComponentEnum::DOUBLE, {2, 4, 6});
    ExpectPacked("out/float.nrrd", itk::IOComponentEnum::DOUBLE, {-1.25, 1e6, 2.5});
    // One file for the mask and one for each of the two slots; a leftover working file would raise
    // the count.
    EXPECT_EQ(3u, Snapshot(Path("out")).size());
  }

  TEST_F(RemoveEmptyVoxels, WithoutSlotsOnlyTheMaskIsWritten)
  {
    const auto run = Run(REMOVE_EMPTY_VOXELS_PROGRAM, {"--mask-input", "in/mask.nrrd", "--mask-output", "out/mask.nrrd"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    ExpectPacked("out/mask.nrrd", itk::IOComponentEnum::UCHAR, {3, 7, 3});
    const auto files = Snapshot(Path("out"));
    // Must stop here on a wrong count, because the next line dereferences the first entry.
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ("mask.nrrd", files.begin()->first);
  }

  TEST_F(RemoveEmptyVoxels, HelpListsTheSlotsInOrderAndReadsNothing)
  {
    // The inputs do not exist and slot 0 has no output, yet the exit code is 0: help is answered
    // before the slots are checked or an image is loaded.
    const auto run = Run(REMOVE_EMPTY_VOXELS_PROGRAM, {"-mi", "in/missing.nrrd", "-mo", "out/mask.nrrd", "-i0", "in/missing.nrrd", "-h"});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);
    // Position 0 means that the output starts with this text, not merely that it contains it.
    EXPECT_EQ(0u, run.out.find("Remove empty voxels Sampling\nCategory: Classification Command Tools\nContributor: QUO\n")) << run.out;
    std::vector<std::string> entries = {"--help, -h", "--mask-input, -mi", "--mask-output, -mo"};
    for (int j = 0; j < 100; ++j)
    {
      // The trailing space ends the short name, so "-i1 " cannot be matched by "-i10".
      entries.push_back("--input" + std::to_string(j) + ", -i" + std::to_string(j) + " ");
      entries.push_back("--output" + std::to_string(j) + ", -o" + std::to_string(j) + " ");
    }
    std::size_t from = 0;
    for (const std::string &entry : entries)
    {
      const std::size_t at = run.out.find(entry, from);
      ASSERT_NE(std::string::npos, at) << "\"" << entry << "\" missing after position " << from << "\n" << run.out;
      // Searching on from the end of the last match is what checks the order as well as the
      // presence of the entries.
      from = at + entry.size();
    }
    EXPECT_NE(std::string::npos, run.out.find("Input file: input file"));
    EXPECT_NE(std::string::npos, run.out.find("Output File: Output file"));
    EXPECT_TRUE(Snapshot(Path("out")).empty());
  }
} // namespace
