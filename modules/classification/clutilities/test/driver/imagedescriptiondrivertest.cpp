// Runs the built feature-class test driver with the image description class on small images written
// into a temporary folder and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  const char *const Names[] = {
    "Image Dimension X",   "Image Dimension Y",      "Image Dimension Z",       "Image Spacing X",
    "Image Spacing Y",     "Image Spacing Z",        "Image Mean intensity",    "Image Minimum intensity",
    "Image Maximum intensity", "Mask Dimension X",   "Mask Dimension Y",        "Mask Dimension Z",
    "Mask bounding box X", "Mask bounding box Y",    "Mask bounding box Z",     "Mask Spacing X",
    "Mask Spacing Y",      "Mask Spacing Z",         "Mask Voxel Count",        "Mask Mean intensity",
    "Mask Minimum intensity", "Mask Maximum intensity"};

  template <class T, unsigned int D>
  void WriteSpaced(const fs::path &path, const itk::Size<D> &size, const std::vector<T> &values, const std::vector<double> &spacing)
  {
    auto image = itk::Image<T, D>::New();
    image->SetRegions(size);
    image->Allocate();
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    typename itk::Image<T, D>::SpacingType itkSpacing;
    for (unsigned int d = 0; d < D; ++d)
      itkSpacing[d] = spacing[d];
    image->SetSpacing(itkSpacing);
    drivertest::WriteItkImage(path, image.GetPointer());
  }

  /** Runs the class on image.nrrd and mask.nrrd and checks the 22 columns (the table keeps six digits). */
  void ExpectTable(const fs::path &root, const std::vector<double> &expected, const std::vector<std::string> &extra = {},
                   const std::string &prefix = "Diagnostic::")
  {
    std::vector<std::string> arguments = {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--image-diagnostic", "--header"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const auto run = vexotest::RunProgram(root, FEATURE_TEST_DRIVER, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto [names, values] = drivertest::ReadHeaderAndRow(root / "table.csv");
    ASSERT_EQ(names.size(), 22u + 2); // description and end marker around the features
    ASSERT_EQ(values.size(), names.size());
    for (std::size_t i = 0; i < 22; ++i)
    {
      EXPECT_EQ(names[i + 1], prefix + Names[i]);
      const double value = std::stod(values[i + 1]);
      if (std::isnan(expected[i]))
        EXPECT_TRUE(std::isnan(value)) << names[i + 1] << " = " << values[i + 1];
      else
        EXPECT_NEAR(value, expected[i], 1e-5 * std::max(1.0, std::abs(expected[i]))) << names[i + 1];
    }
  }

  // 3x2x2 voxels 2 i - 5 (i = x + 3 y + 6 z, so -5 .. 17, mean 6) with spacing 0.5 x 0.5 x 2. The mask holds
  // 2 at (1,0,0), 255 at (2,1,0) and 1 at (1,1,1): intensities -3, 5 and 15, bounding box x 1..2, y 0..1, z 0..1.
  TEST(ImageDescriptionDriver, VolumeByHand)
  {
    vexotest::ScratchFolder scratch("imagedescriptiondriver-test");
    std::vector<short> values(12);
    for (int i = 0; i < 12; ++i)
      values[i] = static_cast<short>(2 * i - 5);
    std::vector<unsigned char> mask(12, 0);
    mask[1] = 2;
    mask[5] = 255;
    mask[10] = 1;
    WriteSpaced<short, 3>(scratch.Path() / "image.nrrd", itk::Size<3>{{3, 2, 2}}, values, {0.5, 0.5, 2});
    WriteSpaced<unsigned char, 3>(scratch.Path() / "mask.nrrd", itk::Size<3>{{3, 2, 2}}, mask, {0.5, 0.5, 2});
    ExpectTable(scratch.Path(), {3, 2, 2, 0.5, 0.5, 2, 6, -5, 17, 3, 2, 2, 2, 2, 2, 0.5, 0.5, 2, 3, 17.0 / 3, -3, 15});
  }

  // 4x3: 1 .. 11 and -12 (sum 54); the mask's 2, 255 and 1 cover 6, 7 and 10. A 2-D image has size, spacing and
  // bounding box 1 along z. With parameter encoding the class adds its empty encoding: four colons.
  TEST(ImageDescriptionDriver, PictureByHandWithEncodedNames)
  {
    vexotest::ScratchFolder scratch("imagedescriptiondriver-test");
    drivertest::WriteImage<int>(scratch.Path() / "image.nrrd", itk::Size<2>{{4, 3}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12});
    drivertest::WriteImage<unsigned char>(scratch.Path() / "mask.nrrd", itk::Size<2>{{4, 3}}, {0, 0, 0, 0, 0, 2, 255, 0, 0, 1, 0, 0});
    ExpectTable(scratch.Path(), {4, 3, 1, 1, 1, 1, 4.5, -12, 11, 4, 3, 1, 2, 2, 1, 1, 1, 1, 3, 23.0 / 3, 6, 10},
                {"--encode-parameter-in-name"}, "Diagnostic::::");
  }

  // An empty mask describes no region: count 0, NaN for its mean, extremes and bounding box.
  TEST(ImageDescriptionDriver, EmptyMask)
  {
    vexotest::ScratchFolder scratch("imagedescriptiondriver-test");
    drivertest::WriteImage<float>(scratch.Path() / "image.nrrd", itk::Size<3>{{2, 2, 1}}, {1.5f, -2, 4, 0.5f});
    drivertest::WriteImage<unsigned char>(scratch.Path() / "mask.nrrd", itk::Size<3>{{2, 2, 1}}, std::vector<unsigned char>(4, 0));
    const double NaN = std::nan("");
    ExpectTable(scratch.Path(), {2, 2, 1, 1, 1, 1, 1, -2, 4, 2, 2, 1, NaN, NaN, NaN, 1, 1, 1, 0, NaN, NaN, NaN});
  }
} // namespace
