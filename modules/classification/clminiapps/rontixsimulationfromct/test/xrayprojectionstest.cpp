// The X-ray projections worked by hand: the computation on CT images built in code, read back from
// the six files, and the program on files (names, a 2-D CT, one-dash long options).

#include <itkImage.h>

#include <cmath>
#include <functional>
#include <limits>

#include "smalltooltesthelpers.h"
#include "vexoimagebridgeinstances.h"
#include "xrayprojections.h"

using namespace smalltooltest;

namespace
{
  constexpr const char *XRay = XRAY_PROGRAM;
  using CtType = itk::Image<short, 3>;
  using MaskType = itk::Image<unsigned char, 3>;

  template <typename ImageType>
  typename ImageType::Pointer Filled(const typename ImageType::SizeType &size, typename ImageType::PixelType value)
  {
    auto image = ImageType::New();
    image->SetRegions(typename ImageType::RegionType(size));
    image->Allocate();
    image->FillBuffer(value);
    return image;
  }

  vexo::Image::Pointer ToolkitMask(const MaskType *mask)
  {
    vexo::Image::Pointer image;
    vexo::ItkImageToVexoImage(mask, image);
    return image;
  }

  /** The six files of one computation, in file order. */
  std::vector<ImageFile> Projections(const fs::path &prefix)
  {
    std::vector<ImageFile> files;
    for (const char *suffix : vexo::xray::ProjectionSuffixes)
      files.push_back(ReadImage<2>(prefix.string() + suffix));
    return files;
  }

  /** Every value of `file` is `expected`, except the pixel (x, y) listed in `except`. */
  void ExpectValues(const ImageFile &file, double expected, const std::vector<std::array<double, 3>> &except = {}, const char *name = "")
  {
    for (std::size_t k = 0; k < file.values.size(); ++k)
    {
      double want = expected;
      for (const auto &[x, y, value] : except)
        if (k == static_cast<std::size_t>(x + file.size.at(0) * y))
          want = value;
      EXPECT_DOUBLE_EQ(want, file.values[k]) << name << " pixel " << k;
    }
  }

  using XRayProjections = SmallToolTest;

  // A 4 x 5 x 6 CT of 0: each voxel contributes (0 + 1024) / 1000 = 1.024, so a sum over the 6
  // slices is 6.144, over the 5 rows 5.12, over the 4 columns 4.096.
  TEST_F(XRayProjections, SizesSpacingsAndSumsOfAZeroCt)
  {
    auto ct = Filled<CtType>({{4, 5, 6}}, 0);
    ct->SetSpacing(std::array<double, 3>{0.5, 0.6, 2.0}.data());
    auto mask = Filled<MaskType>({{4, 5, 6}}, 0);
    mask->SetPixel({{1, 2, 3}}, 1);
    const vexo::Image::Pointer toolkitMask = ToolkitMask(mask);

    vexo::ComputeXRayProjections(ct.GetPointer(), toolkitMask, Path("out/plain_").string(), {false, 0.0f});
    const std::vector<ImageFile> plain = Projections(Path("out/plain_"));
    const std::vector<std::vector<unsigned int>> sizes = {{4, 5}, {4, 6}, {5, 6}};
    const std::vector<std::vector<double>> spacings = {{0.5, 0.6}, {0.5, 2.0}, {0.6, 2.0}};
    for (std::size_t k = 0; k < 6; ++k)
    {
      EXPECT_EQ(itk::IOComponentEnum::DOUBLE, plain[k].component) << k;
      EXPECT_EQ(sizes[k % 3], plain[k].size) << k;
      EXPECT_EQ(spacings[k % 3], plain[k].spacing) << k;
      EXPECT_EQ((std::vector<double>{0, 0}), plain[k].origin) << k;
      EXPECT_EQ((std::vector<double>{1, 0, 0, 1}), plain[k].direction) << k;
    }
    // With the default zero value a replaced voxel contributes 1.024 as a 0 does: no change.
    const double sums[3] = {6.144, 5.12, 4.096};
    for (std::size_t k = 0; k < 6; ++k)
      ExpectValues(plain[k], sums[k % 3], {}, vexo::xray::ProjectionSuffixes[k]);

    // Zero value -1024: the masked voxel (1, 2, 3) contributes 0 to the pixels it enters.
    vexo::ComputeXRayProjections(ct.GetPointer(), toolkitMask, Path("out/masked_").string(), {false, -1024.0f});
    const std::vector<ImageFile> masked = Projections(Path("out/masked_"));
    ExpectValues(masked[0], 6.144);
    ExpectValues(masked[3], 6.144, {{1, 2, 5.12}}, "1m");
    ExpectValues(masked[4], 5.12, {{1, 3, 4.096}}, "2m");
    ExpectValues(masked[5], 4.096, {{2, 3, 3.072}}, "3m");

    // Inverted, every voxel but (1, 2, 3) contributes 0.
    vexo::ComputeXRayProjections(ct.GetPointer(), toolkitMask, Path("out/inverted_").string(), {true, -1024.0f});
    const std::vector<ImageFile> inverted = Projections(Path("out/inverted_"));
    ExpectValues(inverted[2], 4.096);
    ExpectValues(inverted[3], 0.0, {{1, 2, 1.024}}, "1m");
    ExpectValues(inverted[4], 0.0, {{1, 3, 1.024}}, "2m");
    ExpectValues(inverted[5], 0.0, {{2, 3, 1.024}}, "3m");
  }

  /** The six values of a CT of one voxel of type T and value v, its mask voxel 1, zero value 100:
   *  the three plain files hold the voxel's contribution, the masked ones (100 + 1024) / 1000. */
  template <typename T>
  std::vector<double> OneVoxel(const fs::path &prefix, T value)
  {
    auto ct = Filled<itk::Image<T, 3>>({{1, 1, 1}}, value);
    auto mask = Filled<MaskType>({{1, 1, 1}}, 1);
    vexo::ComputeXRayProjections(ct.GetPointer(), ToolkitMask(mask), prefix.string(), {false, 100.0f});
    std::vector<double> values;
    for (const ImageFile &file : Projections(prefix))
      values.push_back(file.values.at(0));
    return values;
  }

  TEST_F(XRayProjections, ContributionOfOneVoxelPerPixelType)
  {
    struct Case
    {
      const char *name;
      std::function<std::vector<double>(const fs::path &)> run;
      double expected;
    };
    const Case cases[] = {
      {"short -2000 (below -1024)", [](const fs::path &p) { return OneVoxel<short>(p, -2000); }, 0.0},
      {"short -1024", [](const fs::path &p) { return OneVoxel<short>(p, -1024); }, 0.0},
      {"short 976", [](const fs::path &p) { return OneVoxel<short>(p, 976); }, 2.0},
      {"char -128", [](const fs::path &p) { return OneVoxel<char>(p, -128); }, 0.896},
      // 4294967295 + 1024 wraps to 1023 in unsigned int; in double it is exact.
      {"unsigned int 4294967295", [](const fs::path &p) { return OneVoxel<unsigned int>(p, 4294967295u); }, 4294968.319},
      // 2147483647 + 1024 overflows int.
      {"int 2147483647", [](const fs::path &p) { return OneVoxel<int>(p, 2147483647); }, 2147484.671},
      {"float 0.5", [](const fs::path &p) { return OneVoxel<float>(p, 0.5f); }, 1.0245},
      // The float sum is single precision: 0.1f + 1024 rounds to 1024.0999755859375 (in double
      // it would be 1024.1000000015).
      {"float 0.1", [](const fs::path &p) { return OneVoxel<float>(p, 0.1f); }, 1.0240999755859375},
      {"double -1024.5", [](const fs::path &p) { return OneVoxel<double>(p, -1024.5); }, 0.0},
    };
    int k = 0;
    for (const Case &c : cases)
    {
      const std::vector<double> values = c.run(Path("out/case" + std::to_string(k++) + "_"));
      ASSERT_EQ(6u, values.size()) << c.name;
      for (std::size_t i = 0; i < 3; ++i)
      {
        EXPECT_DOUBLE_EQ(c.expected, values[i]) << c.name << " " << vexo::xray::ProjectionSuffixes[i];
        EXPECT_DOUBLE_EQ(1.124, values[i + 3]) << c.name << " " << vexo::xray::ProjectionSuffixes[i + 3];
      }
    }
  }

  // A NaN voxel at (1, 0, 1) of a 2 x 2 x 2 float CT of 0 enters pixel (1, 0) of the z sums,
  // (1, 1) of the y sums and (0, 1) of the x sums; replaced, it contributes 1.024 like the rest.
  TEST_F(XRayProjections, ANanVoxelMakesTheSumsItEntersNan)
  {
    using FloatCt = itk::Image<float, 3>;
    auto ct = Filled<FloatCt>({{2, 2, 2}}, 0.0f);
    ct->SetPixel({{1, 0, 1}}, std::numeric_limits<float>::quiet_NaN());
    auto mask = Filled<MaskType>({{2, 2, 2}}, 0);
    mask->SetPixel({{1, 0, 1}}, 1);
    vexo::ComputeXRayProjections(ct.GetPointer(), ToolkitMask(mask), Path("out/nan_").string(), {false, 0.0f});
    const std::vector<ImageFile> files = Projections(Path("out/nan_"));
    const std::size_t nanPixel[3] = {1 + 2 * 0, 1 + 2 * 1, 0 + 2 * 1};
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < 4; ++i)
      {
        EXPECT_EQ(i == nanPixel[k], std::isnan(files[k].values[i])) << vexo::xray::ProjectionSuffixes[k] << " pixel " << i;
        EXPECT_DOUBLE_EQ(2.048, files[k + 3].values[i]) << vexo::xray::ProjectionSuffixes[k + 3] << " pixel " << i;
      }
  }

  // A float mask counts after conversion to unsigned char: 0.5 becomes 0 (not masked), 2.7 becomes
  // 2 (masked), so with zero value -1024 only the second voxel of a 2 x 1 x 1 CT of 0 gives 0.
  TEST_F(XRayProjections, AMaskOfAnotherTypeCountsAsUnsignedChar)
  {
    auto ct = Filled<CtType>({{2, 1, 1}}, 0);
    auto mask = Filled<itk::Image<float, 3>>({{2, 1, 1}}, 0.5f);
    mask->SetPixel({{1, 0, 0}}, 2.7f);
    vexo::Image::Pointer toolkitMask;
    vexo::ItkImageToVexoImage(mask.GetPointer(), toolkitMask);
    vexo::ComputeXRayProjections(ct.GetPointer(), toolkitMask, Path("out/float_").string(), {false, -1024.0f});
    const std::vector<ImageFile> files = Projections(Path("out/float_"));
    EXPECT_EQ((std::vector<double>{1.024, 0.0}), files[3].values); // z sums, one slice
    EXPECT_EQ((std::vector<double>{1.024, 0.0}), files[4].values); // y sums, one row
    EXPECT_EQ((std::vector<double>{1.024}), files[5].values);      // x sum: 1.024 + 0
  }

  using RontixSimulationFromCT = SmallToolTest;

  TEST_F(RontixSimulationFromCT, WritesSixFilesAfterThePrefixWithOneDashOptions)
  {
    // A 3 x 2 x 2 CT of 0 with one voxel of 976 (contribution 2.0) at (2, 1, 0), masked.
    std::vector<short> ct(12, 0);
    ct[2 + 3 * 1] = 976;
    std::vector<unsigned char> mask(12, 0);
    mask[2 + 3 * 1] = 1;
    WriteImage<short, 3>(Path("in/ct.nrrd"), {{3, 2, 2}}, ct);
    WriteImage<unsigned char, 3>(Path("in/mask.nrrd"), {{3, 2, 2}}, mask);
    fs::create_directory(Path("out/case7"));
    const auto run = Run(XRay, {"-input", "in/ct.nrrd", "-mask", "in/mask.nrrd", "-output", "out/case7_", "-zero_value", "-1024"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    // The two paths are logged first.
    EXPECT_NE(std::string::npos, run.out.find("in/ct.nrrd")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("in/mask.nrrd")) << run.out;
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(Path("out")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"case7", "case7_1.nrrd", "case7_1m.nrrd", "case7_2.nrrd", "case7_2m.nrrd", "case7_3.nrrd", "case7_3m.nrrd"}),
              names);
    // z sums: 2.048 everywhere, 1.024 + 2.0 at (2, 1); masked, the 976 contributes 0.
    ExpectValues(ReadImage<2>(Path("out/case7_1.nrrd")), 2.048, {{2, 1, 3.024}}, "1");
    ExpectValues(ReadImage<2>(Path("out/case7_1m.nrrd")), 2.048, {{2, 1, 1.024}}, "1m");
    // -invert: every voxel but the masked one is replaced by 0.
    const auto inverted = Run(XRay, {"-i", "in/ct.nrrd", "-m", "in/mask.nrrd", "-o", "out/case7/", "-zero", "-1024", "-invert"});
    ASSERT_EQ(0, inverted.exitCode) << inverted.err;
    ExpectValues(ReadImage<2>(Path("out/case7/3m.nrrd")), 0.0, {{1, 0, 2.0}}, "3m");
  }

  TEST_F(RontixSimulationFromCT, ATwoDimensionalCtIsOneSliceOfSpacingOne)
  {
    // 3 x 2 of 0 and 976 at (0, 1), spacing 0.5: the y sums are 3 x 1, the x sums 2 x 1.
    WriteImage<short, 2>(Path("in/ct.nrrd"), {{3, 2}}, {0, 0, 0, 976, 0, 0}, 0.5);
    WriteImage<unsigned char, 2>(Path("in/mask.nrrd"), {{3, 2}}, {0, 0, 0, 0, 0, 1}, 0.5);
    const auto run = Run(XRay, {"-i", "in/ct.nrrd", "-m", "in/mask.nrrd", "-o", "out/flat"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const std::vector<ImageFile> files = Projections(Path("out/flat"));
    const std::vector<std::vector<unsigned int>> sizes = {{3, 2}, {3, 1}, {2, 1}};
    // Each z sum is one voxel; x = 0 sums 1.024 + 2.0 over y; y = 1 sums 2.0 + 2 x 1.024 over x.
    // The masked voxel (2, 1) is replaced by the default zero value, whose 1.024 a 0 gives too.
    const std::vector<std::vector<double>> values = {
      {1.024, 1.024, 1.024, 2.0, 1.024, 1.024}, {3.024, 2.048, 2.048}, {3.072, 4.048}};
    for (std::size_t k = 0; k < 6; ++k)
    {
      EXPECT_EQ(sizes[k % 3], files[k].size) << k;
      EXPECT_EQ((std::vector<double>{0.5, k % 3 == 0 ? 0.5 : 1.0}), files[k].spacing) << k;
      ASSERT_EQ(values[k % 3].size(), files[k].values.size()) << k;
      for (std::size_t i = 0; i < values[k % 3].size(); ++i)
        EXPECT_DOUBLE_EQ(values[k % 3][i], files[k].values[i]) << vexo::xray::ProjectionSuffixes[k] << " pixel " << i;
    }
  }

  TEST_F(RontixSimulationFromCT, HelpPrintsTheHelpTextAndReadsNothing)
  {
    const auto run = Run(XRay, {"-h", "-i", "in/missing.nrrd", "-o", "out/x"});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Dicom Loader")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("zero_value")) << run.out;
    EXPECT_EQ("", run.err);
    EXPECT_TRUE(fs::is_empty(Path("out")));
  }
} // namespace
