// Runs the built VexoCLStaple on raters written here and checks the estimate it writes. Its
// failures are in the small tools' error table.

#include "smalltooltesthelpers.h"

using namespace smalltooltest;

namespace
{
  class Staple : public SmallToolTest
  {
  protected:
    /** 4 x 3 x 2 voxels: a block of label 2 in x = 1..2, y = 0..1 of both slices. */
    static std::vector<unsigned char> Labels(unsigned char background)
    {
      std::vector<unsigned char> labels(24, background);
      for (unsigned int z = 0; z < 2; ++z)
        for (unsigned int y = 0; y < 2; ++y)
          for (unsigned int x = 1; x < 3; ++x)
            labels[x + 4 * y + 12 * z] = 2;
      return labels;
    }

    /** 90 degrees about z, row by row: the output must carry it, not the identity. */
    static std::vector<double> Rotated() { return {0, -1, 0, 1, 0, 0, 0, 0, 1}; }

    void WriteRater(const std::string &name, unsigned char background) const
    {
      WriteImage<unsigned char, 3>(Path(name), {4, 3, 2}, Labels(background), 0.5, -3.0, Rotated());
    }

    void ExpectEstimate(const std::string &name) const
    {
      const ImageFile file = ReadImage<3>(Path(name));
      EXPECT_EQ(itk::IOComponentEnum::FLOAT, file.component);
      EXPECT_EQ((std::vector<unsigned int>{4, 3, 2}), file.size);
      EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.5}), file.spacing);
      EXPECT_EQ((std::vector<double>{-3, -3, -3}), file.origin);
      EXPECT_EQ(Rotated(), file.direction);
      // Raters that agree have sensitivity and specificity 1 after the first pass: exactly 1 and 0.
      std::vector<double> expected;
      for (unsigned char label : Labels(0))
        expected.push_back(label == 2 ? 1.0 : 0.0);
      EXPECT_EQ(expected, file.values);
    }
  };

  TEST_F(Staple, AgreeingRatersGiveOneOnTheForegroundAndZeroElsewhere)
  {
    // The third rater marks its background 1, which is not the foreground label 2.
    WriteRater("in/a.nrrd", 0);
    WriteRater("in/b.nrrd", 0);
    WriteRater("in/c.nrrd", 1);
    const auto run = Run(STAPLE_PROGRAM, {"out/estimate.nrrd", "in/a.nrrd", "in/b.nrrd", "in/c.nrrd"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);
    ExpectEstimate("out/estimate.nrrd");
    // Each input is logged before it is loaded.
    std::size_t from = 0;
    for (const char *input : {"in/a.nrrd", "in/b.nrrd", "in/c.nrrd"})
    {
      from = run.out.find(input, from);
      EXPECT_NE(std::string::npos, from) << input << "\n" << run.out;
    }
  }

  TEST_F(Staple, ASingleRaterRuns)
  {
    WriteRater("in/a.nrrd", 1);
    const auto run = Run(STAPLE_PROGRAM, {"out/estimate.nrrd", "in/a.nrrd"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    ExpectEstimate("out/estimate.nrrd");
  }
} // namespace
