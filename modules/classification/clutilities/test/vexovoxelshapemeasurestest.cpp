#include "vexovoxelshapemeasures.h"

#include <gtest/gtest.h>

#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkImageRegionIterator.h>

#include "featuretesthelpers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using vexo::FeatureValueList;

  const std::string Prefix = "Volumetric Features::";
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

  /** An ITK image of `size` and `spacing` whose voxel at each index is value(index). */
  template <typename T, unsigned int D>
  typename itk::Image<T, D>::Pointer Make(const std::array<unsigned int, D> &size,
                                          const std::array<double, D> &spacing,
                                          const std::function<double(const itk::Index<D> &)> &value)
  {
    auto image = featuretest::MakeItkImage<T, D>(size, {}, spacing);
    for (itk::ImageRegionIteratorWithIndex<itk::Image<T, D>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(static_cast<T>(value(it.GetIndex())));
    return image;
  }

  template <typename T, unsigned int D>
  vexo::Image::Pointer ToToolkit(const itk::Image<T, D> *image)
  {
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image, result);
    return result;
  }

  /** The five shape values of `mask` with the feature image `image`, checked for names and order. */
  template <typename T, unsigned int D>
  std::vector<double> Shape(const itk::Image<T, D> *mask, const vexo::Image::Pointer &image)
  {
    FeatureValueList list = {{"earlier", 1.0}};
    vexo::CalculateVoxelShapeMeasures(mask, image, list, Prefix);
    EXPECT_EQ(list.size(), 6u);
    std::vector<double> values;
    for (std::size_t i = 1; i < list.size(); ++i)
    {
      EXPECT_EQ(list[i].first, Prefix + vexo::VoxelShapeFeatureNames[i - 1]);
      values.push_back(list[i].second);
    }
    return values;
  }

  /** A uniform feature image of the mask's grid. */
  template <typename T, unsigned int D>
  vexo::Image::Pointer Uniform(const itk::Image<T, D> *mask, double value = 3.0)
  {
    std::array<unsigned int, D> size;
    std::array<double, D> spacing;
    for (unsigned int i = 0; i < D; ++i)
    {
      size[i] = mask->GetLargestPossibleRegion().GetSize(i);
      spacing[i] = mask->GetSpacing()[i];
    }
    return ToToolkit(Make<double, D>(size, spacing, [value](const itk::Index<D> &) { return value; }).GetPointer());
  }

  /** A block of ones from `low` to `high` (inclusive) in a 6x6x6 image of the given spacing. */
  itk::Image<unsigned char, 3>::Pointer Block(int low, int high, const std::array<double, 3> &spacing = {1.0, 1.0, 1.0})
  {
    return Make<unsigned char, 3>({6, 6, 6}, spacing, [=](const itk::Index<3> &i) {
      return i[0] >= low && i[0] <= high && i[1] >= low && i[1] <= high && i[2] >= low && i[2] <= high ? 1.0 : 0.0;
    });
  }

  struct BlockCase
  {
    int low, high;
    std::array<double, 3> spacing;
    double diameter, surface, box;
  };

  // 3x3x3: the corners are sqrt(12) apart; 6 faces of 9 unit squares; extents 2 x 2 x 2.
  // 2x2x2: sqrt(3), 6 x 4 squares, 1 x 1 x 1. One voxel at (0.5, 0.5, 2): faces along x and y weigh
  // 0.5 * 2 = 1, along z 0.5 * 0.5 = 0.25: 2 * (1 + 1 + 0.25) = 4.5; no extent, box 0.
  // 2x2x2 at (0.5, 0.5, 2): diagonal sqrt(0.25 + 0.25 + 4); 8 x 1 + 8 x 1 + 8 x 0.25; 0.5 * 0.5 * 2.
  const BlockCase BlockCases[] = {
    {1, 3, {1.0, 1.0, 1.0}, std::sqrt(12.0), 54.0, 8.0},
    {1, 2, {1.0, 1.0, 1.0}, std::sqrt(3.0), 24.0, 1.0},
    {2, 2, {0.5, 0.5, 2.0}, 0.0, 4.5, 0.0},
    {1, 2, {0.5, 0.5, 2.0}, std::sqrt(4.5), 18.0, 0.5},
  };

  TEST(VoxelShapeMeasures, BlocksGiveDiameterSurfaceAndBox)
  {
    for (const BlockCase &c : BlockCases)
    {
      SCOPED_TRACE(::testing::Message() << "block " << c.low << ".." << c.high << " spacing z " << c.spacing[2]);
      const auto mask = Block(c.low, c.high, c.spacing);
      const std::vector<double> values = Shape(mask.GetPointer(), Uniform(mask.GetPointer()));
      EXPECT_DOUBLE_EQ(values[0], c.diameter);
      EXPECT_DOUBLE_EQ(values[1], c.surface);
      EXPECT_NEAR(values[2], 0.0, 1e-12); // a uniform feature: both centres agree
      EXPECT_NEAR(values[3], 0.0, 1e-12);
      EXPECT_DOUBLE_EQ(values[4], c.box);
    }
  }

  // A block touching the image border: the faces on the border are exposed too.
  TEST(VoxelShapeMeasures, FacesOnTheImageBorderCount)
  {
    const auto mask = Make<short, 3>({2, 2, 2}, {1.0, 1.0, 1.0}, [](const itk::Index<3> &) { return -1.0; });
    EXPECT_DOUBLE_EQ(Shape(mask.GetPointer(), Uniform(mask.GetPointer()))[1], 24.0);
  }

  // A row of three voxels at x = 0, 1, 2 with feature values 1, 1, NaN: the valid centre and the weighted
  // centre are both 0.5, the centre of all three is 1. A 0 feature sum gives NaN.
  TEST(VoxelShapeMeasures, NaNFeatureValuesLeaveTheCorrectedShiftOnly)
  {
    const auto mask = Make<float, 3>({5, 3, 3}, {1.0, 1.0, 1.0}, [](const itk::Index<3> &i) {
      return i[0] <= 2 && i[1] == 1 && i[2] == 1 ? 1.0 : 0.0;
    });
    const auto feature = Make<double, 3>({5, 3, 3}, {1.0, 1.0, 1.0}, [](const itk::Index<3> &i) { return i[0] == 2 ? NaN : 1.0; });
    const std::vector<double> values = Shape(mask.GetPointer(), ToToolkit(feature.GetPointer()));
    EXPECT_DOUBLE_EQ(values[0], 2.0);
    EXPECT_DOUBLE_EQ(values[1], 14.0); // 3 x 4 side faces and the two ends
    EXPECT_DOUBLE_EQ(values[2], 0.0);
    EXPECT_DOUBLE_EQ(values[3], 0.5);
    EXPECT_DOUBLE_EQ(values[4], 0.0); // one voxel thick
    EXPECT_TRUE(std::isnan(Shape(mask.GetPointer(), Uniform(mask.GetPointer(), 0.0))[2]));
  }

  // A float mask: NaN counts as inside and never exposes a face of its neighbours.
  TEST(VoxelShapeMeasures, NaNMaskVoxelsAreInside)
  {
    const auto mask = Make<float, 3>({4, 3, 3}, {1.0, 1.0, 1.0}, [](const itk::Index<3> &i) {
      return i[1] == 1 && i[2] == 1 && (i[0] == 1 || i[0] == 2) ? (i[0] == 1 ? 1.0 : NaN) : 0.0;
    });
    const std::vector<double> values = Shape(mask.GetPointer(), Uniform(mask.GetPointer()));
    EXPECT_DOUBLE_EQ(values[0], 1.0);
    EXPECT_DOUBLE_EQ(values[1], 10.0); // two voxels side by side: 8 side faces and 2 ends
  }

  TEST(VoxelShapeMeasures, EmptyMaskAndTwoDimensions)
  {
    const auto empty = Block(9, 9);
    const std::vector<double> none = Shape(empty.GetPointer(), Uniform(empty.GetPointer()));
    EXPECT_EQ(none[0], 0.0);
    EXPECT_EQ(none[1], 0.0);
    EXPECT_TRUE(std::isnan(none[2]));
    EXPECT_TRUE(std::isnan(none[3]));
    EXPECT_TRUE(std::isnan(none[4]));

    // One pixel: its perimeter 2 (0.5 + 2); a 2 x 3 rectangle: extents 1 and 2 times both spacings.
    const auto pixel = Make<int, 2>({3, 3}, {0.5, 2.0}, [](const itk::Index<2> &i) { return i[0] == 1 && i[1] == 1 ? 1.0 : 0.0; });
    const std::vector<double> single = Shape(pixel.GetPointer(), Uniform(pixel.GetPointer()));
    EXPECT_DOUBLE_EQ(single[1], 5.0);
    EXPECT_EQ(single[4], 0.0);
    const auto rectangle = Make<int, 2>({4, 5}, {0.5, 2.0}, [](const itk::Index<2> &i) { return i[0] >= 1 && i[0] <= 2 && i[1] >= 1 && i[1] <= 3 ? 1.0 : 0.0; });
    const std::vector<double> values = Shape(rectangle.GetPointer(), Uniform(rectangle.GetPointer()));
    EXPECT_DOUBLE_EQ(values[0], std::sqrt(0.25 + 16.0));
    EXPECT_DOUBLE_EQ(values[1], 2 * (3 * 2.0 + 2 * 0.5)); // 1 mm wide, 6 mm high
    EXPECT_DOUBLE_EQ(values[4], 1 * 0.5 * 2.0 * 2);
  }

  /** The largest distance between two border voxels, over every pair. */
  template <typename T>
  double AllPairsDiameter(const itk::Image<T, 3> *mask)
  {
    using ImageType = itk::Image<T, 3>;
    const auto region = mask->GetLargestPossibleRegion();
    std::vector<itk::Point<double, 3>> border;
    for (itk::ImageRegionConstIteratorWithIndex<ImageType> it(mask, region); !it.IsAtEnd(); ++it)
    {
      if (it.Get() == 0)
        continue;
      bool isBorder = false;
      for (int k = 0; k < 27 && !isBorder; ++k)
      {
        itk::Index<3> n = it.GetIndex();
        n[0] += k % 3 - 1;
        n[1] += k / 3 % 3 - 1;
        n[2] += k / 9 - 1;
        isBorder = !region.IsInside(n) || mask->GetPixel(n) == 0;
      }
      if (isBorder)
      {
        itk::Point<double, 3> p;
        mask->TransformIndexToPhysicalPoint(it.GetIndex(), p);
        border.push_back(p);
      }
    }
    double largest = 0.0;
    for (std::size_t a = 0; a < border.size(); ++a)
      for (std::size_t b = a; b < border.size(); ++b)
        largest = std::max(largest, border[a].EuclideanDistanceTo(border[b]));
    return largest;
  }

  TEST(VoxelShapeMeasures, DiameterEqualsTheLargestDistanceOfAllBorderPairs)
  {
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    for (int trial = 0; trial < 6; ++trial)
    {
      SCOPED_TRACE(trial);
      // Blobs of random density and a rotated, anisotropic grid.
      const double density = 0.2 + 0.15 * trial;
      auto mask = Make<unsigned char, 3>({9, 8, 7}, {0.7, 1.0, 1.9}, [&](const itk::Index<3> &) { return draw(engine) < density ? 1.0 : 0.0; });
      itk::Image<unsigned char, 3>::DirectionType direction;
      direction.SetIdentity();
      const double angle = 0.3 * trial;
      direction[0][0] = direction[2][2] = std::cos(angle);
      direction[0][2] = -std::sin(angle);
      direction[2][0] = std::sin(angle);
      mask->SetDirection(direction);
      EXPECT_DOUBLE_EQ(Shape(mask.GetPointer(), Uniform(mask.GetPointer()))[0], AllPairsDiameter(mask.GetPointer()));
    }
  }

  TEST(VoxelShapeMeasures, MissingImageOrImageOfAnotherSizeFails)
  {
    const auto mask = Block(1, 2);
    FeatureValueList list;
    EXPECT_THROW(vexo::CalculateVoxelShapeMeasures(mask.GetPointer(), nullptr, list, Prefix), vexo::Exception);
    const auto other = ToToolkit(Make<double, 3>({6, 6, 5}, {1.0, 1.0, 1.0}, [](const itk::Index<3> &) { return 1.0; }).GetPointer());
    try
    {
      vexo::CalculateVoxelShapeMeasures(mask.GetPointer(), other, list, Prefix);
      FAIL() << "no exception for an image of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string(vexo::VoxelShapeImageSizeText) + "6x6x5" + vexo::VoxelShapeMaskSizeText + "6x6x6");
    }
    EXPECT_TRUE(list.empty());
  }

  /** Voxel volume and volume of `mask` on `image`. */
  template <typename T, unsigned int D>
  std::pair<double, double> Volume(const itk::Image<T, D> *image, const vexo::Image::Pointer &mask)
  {
    FeatureValueList list;
    vexo::CalculateVoxelVolume(image, mask, list, Prefix);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, Prefix + "Voxel Volume");
    EXPECT_EQ(list[1].first, Prefix + "Volume (voxel based)");
    return {list[0].second, list[1].second};
  }

  TEST(VoxelVolume, CountsVoxelsOfLabelOneTimesTheSpacing)
  {
    // 1000 voxels of a 10 x 10 x 10 image at (0.5, 0.5, 2): 0.5 each, 500 in all.
    const auto image = Make<short, 3>({10, 10, 10}, {0.5, 0.5, 2.0}, [](const itk::Index<3> &i) { return i[0] * 3.0; });
    const auto ones = Make<unsigned char, 3>({10, 10, 10}, {0.5, 0.5, 2.0}, [](const itk::Index<3> &) { return 1.0; });
    EXPECT_EQ(Volume(image.GetPointer(), ToToolkit(ones.GetPointer())), std::make_pair(0.5, 500.0));
    // Only the value 1 counts.
    const auto marked = Make<unsigned char, 3>({10, 10, 10}, {0.5, 0.5, 2.0}, [](const itk::Index<3> &) { return 255.0; });
    EXPECT_EQ(Volume(image.GetPointer(), ToToolkit(marked.GetPointer())), std::make_pair(0.5, 0.0));
    // A float mask holding 1.0, and a 2-D image at (0.5, 2) with 100 pixels of label 1.
    const auto floatMask = Make<float, 3>({10, 10, 10}, {0.5, 0.5, 2.0}, [](const itk::Index<3> &i) { return i[2] < 5 ? 1.0 : 0.0; });
    EXPECT_EQ(Volume(image.GetPointer(), ToToolkit(floatMask.GetPointer())), std::make_pair(0.5, 250.0));
    const auto flat = Make<double, 2>({10, 10}, {0.5, 2.0}, [](const itk::Index<2> &) { return 7.0; });
    const auto flatMask = Make<int, 2>({10, 10}, {0.5, 2.0}, [](const itk::Index<2> &) { return 1.0; });
    EXPECT_EQ(Volume(flat.GetPointer(), ToToolkit(flatMask.GetPointer())), std::make_pair(1.0, 100.0));
  }

  TEST(VoxelVolume, MissingMaskOrMaskOfAnotherSizeFails)
  {
    const auto image = Make<short, 3>({4, 4, 4}, {1.0, 1.0, 1.0}, [](const itk::Index<3> &) { return 1.0; });
    FeatureValueList list;
    EXPECT_THROW(vexo::CalculateVoxelVolume(image.GetPointer(), nullptr, list, Prefix), vexo::Exception);
    const auto other = Make<unsigned char, 3>({4, 4, 3}, {1.0, 1.0, 1.0}, [](const itk::Index<3> &) { return 1.0; });
    EXPECT_THROW(vexo::CalculateVoxelVolume(image.GetPointer(), ToToolkit(other.GetPointer()), list, Prefix), vexo::Exception);
    // Same size, another place in space: ITK refuses it.
    auto moved = Make<unsigned char, 3>({4, 4, 4}, {1.0, 1.0, 1.0}, [](const itk::Index<3> &) { return 1.0; });
    moved->SetOrigin(itk::Point<double, 3>(5.0));
    EXPECT_THROW(vexo::CalculateVoxelVolume(image.GetPointer(), ToToolkit(moved.GetPointer()), list, Prefix), itk::ExceptionObject);
    EXPECT_TRUE(list.empty());
  }
} // namespace
