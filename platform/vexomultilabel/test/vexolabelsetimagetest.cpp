#include "vexolabelsetimage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vexobridgetesthelpers.h"
#include "vexoimageaccessor.h"

namespace
{
  using vexotest::MakeImageFromValues;

  template <typename T>
  std::vector<T> Voxels(const vexo::Image *image)
  {
    vexo::ImageReadAccessor access(image);
    std::vector<T> voxels(image->GetByteSize() / sizeof(T));
    std::memcpy(voxels.data(), access.GetData(), voxels.size() * sizeof(T));
    return voxels;
  }

  vexo::Image::Pointer WithGeometry(vexo::Image::Pointer image)
  {
    vexo::Vector3D spacing(1.0);
    spacing[0] = 0.7;
    spacing[1] = 2.5;
    vexo::Point3D origin(0.0);
    origin[1] = -40.0;
    image->GetGeometry(0)->SetSpacing(spacing);
    image->GetGeometry(0)->SetOrigin(origin);
    return image;
  }

  void ExpectSameGrid(const vexo::Image *a, const vexo::Image *b)
  {
    ASSERT_EQ(a->GetDimension(), b->GetDimension());
    for (unsigned int axis = 0; axis < a->GetDimension(); ++axis)
      EXPECT_EQ(a->GetDimension(axis), b->GetDimension(axis));
    EXPECT_EQ(a->GetGeometry(0)->GetSpacing(), b->GetGeometry(0)->GetSpacing());
    EXPECT_EQ(a->GetGeometry(0)->GetOrigin(), b->GetGeometry(0)->GetOrigin());
  }

  TEST(LabelSetImage, TakesWholeValuesAsUnsignedShortLabelsOnTheSameGrid)
  {
    struct Case
    {
      const char *name;
      vexo::Image::Pointer image;
    };
    const Case cases[] = {
      {"unsigned char 2-D", MakeImageFromValues<unsigned char>({2, 2}, {0, 2, 1, 255})},
      {"int 3-D", MakeImageFromValues<int>({2, 1, 2}, {0, 65535, 7, 1})},
      {"double 3-D", MakeImageFromValues<double>({1, 2, 2}, {0.0, 65535.0, 3.0, 1.0})},
      {"char 2-D", MakeImageFromValues<char>({4, 1}, {0, 1, 127, 2})},
    };
    const std::vector<std::vector<unsigned short>> expected{{0, 2, 1, 255}, {0, 65535, 7, 1}, {0, 65535, 3, 1}, {0, 1, 127, 2}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
      SCOPED_TRACE(cases[i].name);
      const auto source = WithGeometry(cases[i].image);
      auto labels = vexo::LabelSetImage::New();
      labels->InitializeByLabeledImage(source);
      ASSERT_TRUE(labels->GetPixelType(0) == vexo::ScalarPixelTypeOf<unsigned short>());
      ExpectSameGrid(labels, source);
      EXPECT_EQ(Voxels<unsigned short>(labels), expected[i]);
    }
  }

  TEST(LabelSetImage, RefusesValuesThatAreNoLabelAndStaysUnchanged)
  {
    struct Case
    {
      const char *name;
      vexo::Image::Pointer image;
      std::string value;
    };
    const Case cases[] = {
      {"negative int", MakeImageFromValues<int>({2, 1}, {1, -1}), "-1 at [1, 0]"},
      {"int above 65535", MakeImageFromValues<int>({2, 1}, {65536, 0}), "65536 at [0, 0]"},
      {"fraction", MakeImageFromValues<float>({1, 2}, {1.0f, 1.5f}), "1.5 at [0, 1]"},
      {"NaN", MakeImageFromValues<double>({1, 1, 1}, {std::nan("")}), "nan at [0, 0, 0]"},
      {"negative char", MakeImageFromValues<char>({1, 1}, {-3}), "-3 at [0, 0]"},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      auto labels = vexo::LabelSetImage::New();
      labels->InitializeByLabeledImage(MakeImageFromValues<unsigned char>({3, 1}, {4, 5, 6}));
      try
      {
        labels->InitializeByLabeledImage(c.image);
        ADD_FAILURE() << "no exception";
      }
      catch (const vexo::Exception &error)
      {
        EXPECT_EQ(std::string(error.what()), std::string(vexo::LabelSetValueText) + c.value);
      }
      EXPECT_EQ(Voxels<unsigned short>(labels), (std::vector<unsigned short>{4, 5, 6}));
    }
    auto labels = vexo::LabelSetImage::New();
    EXPECT_THROW(labels->InitializeByLabeledImage(nullptr), vexo::Exception);
  }

  TEST(LabelSetImage, MaskOfOneLabelIsOneWhereTheVoxelHoldsIt)
  {
    const auto source = WithGeometry(MakeImageFromValues<unsigned char>({3, 2, 1}, {0, 1, 2, 2, 0, 1}));
    auto labels = vexo::LabelSetImage::New();
    labels->InitializeByLabeledImage(source);
    struct Case
    {
      unsigned short label;
      std::vector<unsigned char> mask;
    };
    const Case cases[] = {
      {0, {1, 0, 0, 0, 1, 0}}, // the background is a label too
      {2, {0, 0, 1, 1, 0, 0}},
      {9, {0, 0, 0, 0, 0, 0}}, // absent label: an empty mask
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.label);
      const auto mask = labels->CreateLabelMask(c.label);
      ASSERT_TRUE(mask->GetPixelType(0) == vexo::ScalarPixelTypeOf<unsigned char>());
      ExpectSameGrid(mask, source);
      EXPECT_EQ(Voxels<unsigned char>(mask), c.mask);
    }
    EXPECT_THROW(vexo::LabelSetImage::New()->CreateLabelMask(0), vexo::Exception);
  }
} // namespace
