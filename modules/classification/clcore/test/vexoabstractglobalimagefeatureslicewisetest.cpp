/*
 * Checks how a 3D image and mask are cut into 2D slices, how the feature class is run on each
 * slice and how the results are summed up. The returned list holds the values of the slices in
 * order, then the mean of each feature over the slices, then the variances. TestFeature gives two
 * values per slice, so n slices with mask voxels yield 2n + 4 entries, and the fixed indices in
 * the tests follow from that. Volumes are chosen so that a wrong axis, weight or divisor changes a
 * checked number.
 */
#include "globalimagefeaturetesthelpers.h"

#include <cmath>
#include <limits>

#include "vexoexception.h"

namespace
{
  using namespace globalimagefeaturetest;

  // The slices keep different numbers of voxels to show that each slice weighs the same in the
  // mean. Weighted by voxels the mean would be (4 * 1 + 2 * 2 + 3 * 6) / 9 = 26 / 9, not 3.
  TEST(AbstractGlobalImageFeatureSliceWise, MeansAndVariancesOverThreeSlices)
  {
    // 2x2x3 volume, slice z holds the value 1, 2 or 6 everywhere; the mask keeps 4, 2 and 3 voxels.
    const itk::Size<3> size = {{2, 2, 3}};
    const double values[] = {1.0, 2.0, 6.0};
    const auto image = MakeVolume<float>(size, [&](const itk::Index<3> &i) { return float(values[i[2]]); });
    const auto mask = MakeVolume<unsigned char>(size, [](const itk::Index<3> &i) {
      // Numbers the four voxels of a slice from 0 to 3, so that n < 2 keeps two of them and n < 3
      // keeps three.
      const int n = i[0] + 2 * i[1];
      return (i[2] == 0 || (i[2] == 1 && n < 2) || (i[2] == 2 && n < 3)) ? 1 : 0;
    });
    auto feature = TestFeature::New();
    const FeatureValueList result = feature->CalculateFeaturesSlicewise(image, mask, 2);

    const std::vector<std::string> expectedNames = {
      "Test Features::Mean", "Test Features::Voxels", "Test Features::Mean", "Test Features::Voxels",
      "Test Features::Mean", "Test Features::Voxels", "SliceWise Mean Test Features::Mean",
      "SliceWise Mean Test Features::Voxels", "SliceWise Var. Test Features::Mean",
      "SliceWise Var. Test Features::Voxels"};
    // Stops the test on a wrong length, because the loop and the checks below index the list
    // directly. Entries 0 to 5 belong to the slices, 6 and 7 are the means, 8 and 9 the variances.
    ASSERT_EQ(result.size(), expectedNames.size());
    for (std::size_t i = 0; i < result.size(); ++i)
      EXPECT_EQ(result[i].first, expectedNames[i]);
    EXPECT_EQ(result[0].second, 1.0);
    EXPECT_EQ(result[3].second, 2.0);
    EXPECT_EQ(result[4].second, 6.0);
    EXPECT_DOUBLE_EQ(result[6].second, 3.0);        // (1 + 2 + 6) / 3
    EXPECT_DOUBLE_EQ(result[7].second, 3.0);        // (4 + 2 + 3) / 3
    EXPECT_DOUBLE_EQ(result[8].second, 14.0 / 3.0); // (4 + 1 + 9) / 3, divisor N
    EXPECT_DOUBLE_EQ(result[9].second, 2.0 / 3.0);  // (1 + 1 + 0) / 3
    EXPECT_EQ(feature->usingParametersCalls, 0);
    // Each slice built its own quantifier; the last one is the last slice's (all voxels 6).
    EXPECT_EQ(feature->GetQuantifier()->GetMinimum(), 6.0);
  }

  // Size and spacing differ on every axis, and each digit of a voxel value is one index. A wrong
  // cutting axis or swapped slice axes therefore shows up in the size, the spacing or the mean.
  TEST(AbstractGlobalImageFeatureSliceWise, DirectionChoosesTheSliceAxis)
  {
    // Voxel value 100x + 10y + z on a 2x3x4 grid with spacing (0.5, 2, 3); every voxel in the mask.
    const itk::Size<3> size = {{2, 3, 4}};
    itk::Vector<double, 3> spacing;
    spacing[0] = 0.5;
    spacing[1] = 2.0;
    spacing[2] = 3.0;
    const auto image =
      MakeVolume<int>(size, [](const itk::Index<3> &i) { return int(100 * i[0] + 10 * i[1] + i[2]); }, spacing);
    const auto mask = MakeVolume<unsigned char>(size, [](const itk::Index<3> &) { return 1; }, spacing);
    struct Case
    {
      int direction;
      std::size_t slices;
      unsigned int width, height; // slice size along u and v
      double spacingU, spacingV;
      double firstMean; // mean of slice 0
    };
    // The two axes that remain keep their order: cutting along x leaves u = y and v = z, along y
    // leaves x and z, along z leaves x and y.
    const Case cases[] = {
      {0, 2, 3, 4, 2.0, 3.0, 11.5},  // x = 0: 10 * mean y (1) + mean z (1.5)
      {1, 3, 2, 4, 0.5, 3.0, 51.5},  // y = 0: 100 * 0.5 + 1.5
      {2, 4, 2, 3, 0.5, 2.0, 60.0},  // z = 0: 100 * 0.5 + 10 * 1
      {5, 2, 3, 4, 2.0, 3.0, 11.5},  // other values cut along x
      {-1, 2, 3, 4, 2.0, 3.0, 11.5},
    };
    for (const auto &c : cases)
    {
      // A new object per case, so that seenImages holds the slices of this direction only.
      auto feature = TestFeature::New();
      const FeatureValueList result = feature->CalculateFeaturesSlicewise(image, mask, c.direction);
      // Two values per slice plus two means and two variances: 8 entries along x, 10 along y and
      // 12 along z.
      ASSERT_EQ(result.size(), 2 * c.slices + 4) << c.direction;
      EXPECT_DOUBLE_EQ(result[0].second, c.firstMean) << c.direction;
      EXPECT_EQ(result[1].second, double(c.width * c.height)) << c.direction;
      ASSERT_EQ(feature->seenImages.size(), c.slices);
      itk::Image<double, 2>::Pointer slice;
      // The slice is read back as a 2D image, which also shows that the third dimension is gone
      // and not merely of size 1.
      vexo::CastToItkImage(feature->seenImages[0].GetPointer(), slice);
      const auto sliceSize = slice->GetLargestPossibleRegion().GetSize();
      EXPECT_EQ(sliceSize[0], c.width) << c.direction;
      EXPECT_EQ(sliceSize[1], c.height) << c.direction;
      EXPECT_EQ(slice->GetSpacing()[0], c.spacingU) << c.direction;
      EXPECT_EQ(slice->GetSpacing()[1], c.spacingV) << c.direction;
      // The volume's origin (10, -20, 30) is not passed on to the slice; only the spacing of the
      // two remaining axes is.
      EXPECT_EQ(slice->GetOrigin()[0], 0.0);
      EXPECT_EQ(slice->GetOrigin()[1], 0.0);
      EXPECT_TRUE(slice->GetDirection().GetVnlMatrix().is_identity());
    }
  }

  // A slice whose mask is empty is left out before the feature class sees it, so it adds neither
  // values nor a zero to the mean. With one slice left the list has 2 + 4 = 6 entries. The
  // variance of a single slice is 0 because the divisor is N; N - 1 would give 0 / 0.
  TEST(AbstractGlobalImageFeatureSliceWise, SlicesWithoutMaskAreDroppedAndSingleSliceHasZeroVariance)
  {
    const itk::Size<3> size = {{2, 2, 4}};
    const auto image = MakeVolume<short>(size, [](const itk::Index<3> &i) { return short(i[0] + 10 * i[2]); });
    // Only slice 2 holds mask voxels (label 3 counts as well): N = 1.
    const auto mask = MakeVolume<unsigned char>(size, [](const itk::Index<3> &i) { return i[2] == 2 ? 3 : 0; });
    auto feature = TestFeature::New();
    const FeatureValueList result = feature->CalculateFeaturesSlicewise(image, mask, 2);
    ASSERT_EQ(result.size(), 6u);
    EXPECT_EQ(result[0].second, 20.5); // (20 + 21 + 20 + 21) / 4
    EXPECT_EQ(ValueOf(result, "SliceWise Mean Test Features::Mean"), 20.5);
    EXPECT_EQ(ValueOf(result, "SliceWise Var. Test Features::Mean"), 0.0);
    EXPECT_EQ(ValueOf(result, "SliceWise Var. Test Features::Voxels"), 0.0);

    // Without any slice left there is no summary either: the result is an empty list, not means of
    // nothing.
    const auto empty = MakeVolume<unsigned char>(size, [](const itk::Index<3> &) { return 0; });
    EXPECT_TRUE(feature->CalculateFeaturesSlicewise(image, empty, 2).empty());

    const auto smallMask = FullMask({{2, 2, 3}});
    EXPECT_THROW(feature->CalculateFeaturesSlicewise(image, smallMask, 2), vexo::Exception);
    // EXPECT_THROW does not give access to the exception, so the call is made again to read its
    // text. The mask size comes first in the message, then the image size.
    try
    {
      feature->CalculateFeaturesSlicewise(image, smallMask, 2);
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.what()), std::string(vexo::SliceWiseMaskSizeMessage) + "2x2x3, image size 2x2x4");
    }
  }

  // In this variant each slice goes through CalculateFeaturesUsingParameters, and the results are
  // added behind what the list already holds.
  TEST(AbstractGlobalImageFeatureSliceWise, UsingParametersAppendsAndSwitchesThePerSliceCall)
  {
    const itk::Size<3> size = {{2, 2, 3}};
    const auto image = MakeVolume<short>(size, [](const itk::Index<3> &i) { return short(i[2]); });
    const auto mask = FullMask(size);
    auto feature = TestFeature::New();
    // The entry "test-feature" is the on/off option that TestFeature looks for; the bin count
    // alone would produce no values.
    feature->SetParameter({{"test-feature", us::Any(true)}, {"tf::bins", us::Any(4)}});
    feature->SetEncodeParameters(true);

    FeatureValueList list = {{"kept", 1.0}};
    feature->CalculateFeaturesSliceWiseUsingParameters(image, mask, 2, list);
    EXPECT_EQ(feature->usingParametersCalls, 3);
    // One earlier entry, three slices with two values each and four summary values make 11. The
    // summary thus starts at index 7, and the variance of the mean stands at 9.
    ASSERT_EQ(list.size(), 1u + 3 * 2 + 4);
    EXPECT_EQ(list[0].first, "kept");
    EXPECT_EQ(list[1].first, "Test Features::Bins-4::Mean");
    EXPECT_EQ(list[7].first, "SliceWise Mean Test Features::Bins-4::Mean");
    EXPECT_DOUBLE_EQ(list[7].second, 1.0);         // slice means 0, 1, 2
    EXPECT_DOUBLE_EQ(list[9].second, 2.0 / 3.0);   // (1 + 0 + 1) / 3

    // The flag stays: a direct call now also goes through the parameters.
    feature->CalculateFeaturesSlicewise(image, mask, 0);
    // Cutting along x gives two slices, so the count goes from 3 to 5.
    EXPECT_EQ(feature->usingParametersCalls, 5);

    // Without its on/off option in the dictionary a class appends nothing, so the summary is empty.
    feature->SetParameter({});
    FeatureValueList none;
    feature->CalculateFeaturesSliceWiseUsingParameters(image, mask, 2, none);
    EXPECT_TRUE(none.empty());
  }
} // namespace
