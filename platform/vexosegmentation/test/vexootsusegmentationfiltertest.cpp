/*
 * Classifies small images whose grey values fall into well separated groups and compares the label
 * voxels with values written out by hand, along with the pixel type and grid of the 2-D result.
 * The classification tests go through Classify, which fixes the histogram settings, so their cases
 * differ in image and threshold count alone. The refusal test sets up the filter itself because it
 * varies the bin count too, and it looks at the text of the exception that Update throws.
 */
#include "vexootsusegmentationfilter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "vexoaccessbyitkexception.h"
#include "vexosegmentationtesthelpers.h"

namespace
{
  using vexotest::MakeImageFromValues;
  using vexotest::Voxels;

  vexo::Image::Pointer Classify(const vexo::Image::Pointer &image, unsigned int thresholds)
  {
    auto otsu = vexo::OtsuSegmentationFilter::New();
    otsu->SetNumberOfThresholds(thresholds);
    // Valley emphasis and the bin count are set explicitly, so the expected labels do not hang on
    // the filter's defaults.
    otsu->SetValleyEmphasis(false);
    otsu->SetNumberOfBins(128);
    otsu->SetInput(image);
    otsu->Update();
    return otsu->GetOutput();
  }

  TEST(OtsuSegmentationFilter, LabelsClassesFromTheDarkestUpOnTheInputsGrid)
  {
    // Three well separated groups: two thresholds put each group in a class of its own, the
    // darkest labelled 0; one threshold splits between the two lower groups and the top one only
    // if the top group is far enough, here between {-1000, -990} and {0, 5, 40, 45}.
    const std::vector<short> values{-1000, -990, 0, 5, 40, 45, -1000, 0, 45, 45, 40, 5};
    const auto image = MakeImageFromValues<short>({4, 3}, values);
    // Spacing and origin differ between x and y, so an output with swapped axes or a grid of its
    // own fails the comparisons below.
    vexo::Vector3D spacing(1.0);
    spacing[0] = 0.5;
    spacing[1] = 2.0;
    vexo::Point3D origin(0.0);
    origin[0] = -3.0;
    image->GetGeometry(0)->SetSpacing(spacing);
    image->GetGeometry(0)->SetOrigin(origin);

    const auto threeClasses = Classify(image, 2);
    ASSERT_TRUE(threeClasses->GetPixelType(0) == vexo::ScalarPixelTypeOf<unsigned char>());
    ASSERT_EQ(threeClasses->GetDimension(), 2u);
    EXPECT_EQ(threeClasses->GetDimension(0), 4u);
    EXPECT_EQ(threeClasses->GetDimension(1), 3u);
    // -1000 and -990 become 0, 0 and 5 become 1, 40 and 45 become 2.
    EXPECT_EQ(Voxels<unsigned char>(threeClasses), (std::vector<unsigned char>{0, 0, 1, 1, 2, 2, 0, 1, 2, 2, 2, 1}));
    EXPECT_EQ(threeClasses->GetGeometry(0)->GetSpacing(), image->GetGeometry(0)->GetSpacing());
    EXPECT_EQ(threeClasses->GetGeometry(0)->GetOrigin(), image->GetGeometry(0)->GetOrigin());

    // With a single threshold the groups around 0 and 40 share label 1.
    EXPECT_EQ(Voxels<unsigned char>(Classify(image, 1)), (std::vector<unsigned char>{0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
  }

  TEST(OtsuSegmentationFilter, ClassifiesA3DFloatImage)
  {
    // Values up to 0.5 belong to the dark class, those from 99.5 to the bright one.
    const std::vector<float> values{0.5f, 0.25f, 100.0f, 99.5f, 0.5f, 100.0f, 0.0f, 100.0f};
    const auto labels = Classify(MakeImageFromValues<float>({2, 2, 2}, values), 1);
    EXPECT_EQ(Voxels<unsigned char>(labels), (std::vector<unsigned char>{0, 0, 1, 1, 0, 1, 0, 1}));
  }

  TEST(OtsuSegmentationFilter, RefusesWhatItCannotClassify)
  {
    struct Case
    {
      const char *name;
      vexo::Image::Pointer image;
      unsigned int thresholds;
      unsigned int bins;
      std::string messageStart;
    };
    const auto plain = MakeImageFromValues<short>({2, 2}, {0, 1, 2, 3});
    const Case cases[] = {
      {"no threshold", plain, 0, 128, vexo::OtsuThresholdCountText},
      {"256 classes", plain, 255 + 1, 128, vexo::OtsuThresholdCountText},
      {"no bin", plain, 1, 0, vexo::OtsuBinCountText},
      {"4-D image", MakeImageFromValues<short>({2, 1, 1, 2}, {0, 1, 2, 3}), 1, 128, "Dimension 4 is not in (2)(3)"},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      auto otsu = vexo::OtsuSegmentationFilter::New();
      otsu->SetNumberOfThresholds(c.thresholds);
      otsu->SetNumberOfBins(c.bins);
      otsu->SetInput(c.image);
      try
      {
        otsu->Update();
        // ADD_FAILURE records the failure without throwing, so the remaining cases still run.
        ADD_FAILURE() << "no exception";
      }
      catch (const std::exception &error)
      {
        // rfind with position 0 can match at the start only, which makes this a prefix test:
        // details after the fixed text may vary.
        EXPECT_EQ(std::string(error.what()).rfind(c.messageStart, 0), 0u) << error.what();
      }
    }
  }
} // namespace
