/*
 * Tests the label image from pixel data to label sets. Small images with known values are turned
 * into label images, whose voxels, grid, masks and layers are then compared with lists written out
 * by hand. Values that cannot be labels must be refused with an exact message and without touching
 * the earlier content. The last test follows one layer from its creation through a merge with a
 * second label set.
 */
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

  // Copies the raw bytes without converting them, so T must be the image's real pixel type. The
  // tests assert that type first where it is in question.
  template <typename T>
  std::vector<T> Voxels(const vexo::Image *image)
  {
    vexo::ImageReadAccessor access(image);
    std::vector<T> voxels(image->GetByteSize() / sizeof(T));
    std::memcpy(voxels.data(), access.GetData(), voxels.size() * sizeof(T));
    return voxels;
  }

  // Changes the given image itself and returns it. The uneven spacing and shifted origin make a
  // geometry that was dropped or reset to defaults visible in ExpectSameGrid.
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
    // The axis loop relies on equal dimensions. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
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
    // The values include the limits: 255 and 127 as the largest of their types, and 65535 as the
    // largest label, once from int and once from double.
    const Case cases[] = {
      {"unsigned char 2-D", MakeImageFromValues<unsigned char>({2, 2}, {0, 2, 1, 255})},
      {"int 3-D", MakeImageFromValues<int>({2, 1, 2}, {0, 65535, 7, 1})},
      {"double 3-D", MakeImageFromValues<double>({1, 2, 2}, {0.0, 65535.0, 3.0, 1.0})},
      {"char 2-D", MakeImageFromValues<char>({4, 1}, {0, 1, 127, 2})},
    };
    // Same order as the cases above; the two lists are matched by position.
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
    // Each text holds the value and the index of the first bad voxel. The second voxel of a {2, 1}
    // image is [1, 0], that of a {1, 2} image is [0, 1], and a 3-D image gives three components.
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
      // Gives the image valid content first, so that the check after the refusal can tell
      // untouched voxels from overwritten ones.
      labels->InitializeByLabeledImage(MakeImageFromValues<unsigned char>({3, 1}, {4, 5, 6}));
      try
      {
        labels->InitializeByLabeledImage(c.image);
        ADD_FAILURE() << "no exception";
      }
      catch (const vexo::Exception &error)
      {
        // The whole message is compared, so a change to its wording or to the way a number is
        // printed shows up here.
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
    // The source holds 0, 1, 2, 2, 0, 1 in buffer order, so label 2 marks the third and fourth
    // voxels. Label 9 occurs nowhere and must give zeros, not an exception.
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
    // A new label image has no voxels yet, which is an error even for label 0.
    EXPECT_THROW(vexo::LabelSetImage::New()->CreateLabelMask(0), vexo::Exception);
  }

  // Keeps the order of GetLabels, so the comparisons below check the ascending order as well as
  // the values.
  std::vector<unsigned short> Values(const vexo::LabelSet *set)
  {
    std::vector<unsigned short> values;
    for (const auto &label : set->GetLabels())
      values.push_back(label->GetValue());
    return values;
  }

  TEST(LabelSetImage, OneLabelPerValueInLayerZeroAndLabelSetsMergedByValue)
  {
    auto labels = vexo::LabelSetImage::New();
    EXPECT_EQ(labels->GetNumberOfLayers(), 0u);
    EXPECT_THROW(labels->GetLabelSet(0), vexo::Exception);
    // Four voxels but three different values: the repeated 3 must give a single label.
    labels->InitializeByLabeledImage(MakeImageFromValues<int>({2, 2}, {0, 3, 1, 3}));

    // One label per value found, 0 included, in layer 0, the active layer.
    EXPECT_EQ(labels->GetActiveLayer(), 0u);
    ASSERT_EQ(labels->GetNumberOfLayers(), 1u);
    // This pointer is used until the end of the test. That works because merging edits the layer's
    // set in place and does not replace it.
    vexo::LabelSet *layer = labels->GetLabelSet(labels->GetActiveLayer());
    EXPECT_EQ(Values(layer), (std::vector<unsigned short>{0, 1, 3}));
    EXPECT_EQ(layer->GetLabel(0)->GetName(), vexo::LabelSetExteriorName);
    EXPECT_EQ(layer->GetLabel(3)->GetName(), "Label 3");
    EXPECT_NE(layer->GetLabel(1)->GetColor(), layer->GetLabel(3)->GetColor());
    EXPECT_EQ(layer->GetLabel(2), nullptr);
    EXPECT_THROW(labels->GetLabelSet(1), vexo::Exception);

    // A set naming 3 "tumour" renames and recolours 3, keeps 1, and adds 7.
    auto tumour = vexo::Label::New();
    tumour->SetValue(3);
    tumour->SetName("tumour");
    vexo::Color red;
    red.Set(1.0f, 0.0f, 0.0f);
    tumour->SetColor(red);
    auto extra = vexo::Label::New();
    extra->SetValue(7);
    extra->SetName("vessel");
    auto set = vexo::LabelSet::New();
    set->AddLabel(tumour);
    set->AddLabel(extra);
    // Held by value, since a reference would follow the layer's label and could not reveal a
    // changed colour.
    const vexo::Color colourOfOne = layer->GetLabel(1)->GetColor();
    labels->AddLabelSetToLayer(labels->GetActiveLayer(), set);
    // The merged set holds 3 and 7: the 3 was there already and adds no entry, while 7 takes its
    // place at the end of the order.
    EXPECT_EQ(Values(layer), (std::vector<unsigned short>{0, 1, 3, 7}));
    EXPECT_EQ(layer->GetLabel(3)->GetName(), "tumour");
    EXPECT_EQ(layer->GetLabel(3)->GetColor(), red);
    EXPECT_EQ(layer->GetLabel(1)->GetName(), "Label 1");
    EXPECT_EQ(layer->GetLabel(1)->GetColor(), colourOfOne);
    // Copies: renaming the set's label later leaves the layer's.
    tumour->SetName("edited");
    // The set received a clone of tumour and the layer took over the name as text, so neither is
    // tied to the label edited here.
    EXPECT_EQ(layer->GetLabel(3)->GetName(), "tumour");
    // Only layer 0 exists; merging into layer 1 must throw and not create it.
    EXPECT_THROW(labels->AddLabelSetToLayer(1, set), vexo::Exception);
    EXPECT_THROW(labels->AddLabelSetToLayer(0, nullptr), vexo::Exception);
  }
} // namespace
