/*
 * Checks the colour table and how its entries are dealt out to image nodes. Tiny in-memory images,
 * grey as short and binary as unsigned char with values 0 and 1, go through a real storage, and
 * the nodes are read back by position. Property pointers are compared, so the tests demand the
 * table's own objects and not merely equal colours.
 */
#include "screenshotscene.h"

#include <gtest/gtest.h>

#include "vexoimageaccessor.h"

namespace
{
  /** A 2 x 2 image of T holding `values`. */
  template <class T>
  vexo::Image::Pointer Image(std::array<T, 4> values)
  {
    auto image = vexo::Image::New();
    const unsigned int sizes[2] = {2, 2};
    image->InitializeLayout(vexo::MakePixelType(itk::ImageIOBase::MapPixelType<T>::CType, itk::IOPixelEnum::SCALAR, 1), 2, sizes);
    vexo::ImageWriteAccessor write(image);
    std::copy(values.begin(), values.end(), static_cast<T *>(write.GetData()));
    return image;
  }

  vexo::Image::Pointer Grey() { return Image<short>({0, 10, 20, 30}); }
  vexo::Image::Pointer Binary() { return Image<unsigned char>({0, 1, 1, 0}); }

  // Names each image by its index and returns the nodes in the storage's order, which the tests
  // take to be the order of `images`. The smart pointers keep the nodes alive after the local
  // storage is released.
  std::vector<vexo::DataNode::Pointer> AddAll(const std::vector<vexo::Image::Pointer> &images, const std::vector<vexo::ColorProperty::Pointer> &colors)
  {
    std::vector<std::pair<std::string, vexo::Image::Pointer>> named;
    for (std::size_t i = 0; i < images.size(); ++i)
      named.emplace_back("image" + std::to_string(i) + ".nrrd", images[i]);
    auto storage = vexo::StandaloneDataStorage::New();
    screenshot::AddImageNodes(*storage, named, colors);
    std::vector<vexo::DataNode::Pointer> nodes;
    const auto all = storage->GetAll();
    for (const auto &node : *all)
      nodes.push_back(node);
    return nodes;
  }

  TEST(ScreenshotScene, TheColourTable)
  {
    const auto colors = screenshot::MakeColorTable();
    ASSERT_EQ(colors.size(), 10u);
    const float expected[10][3] = {{0.9569f, 0.16471f, 0.2549f},  {1, 0.839f, 0},           {0, 0.6f, 0.2f},
                                   {0, 0.2784f, 0.7255f},         {1, 0.3608f, 0},          {0.839215f, 0.141176f, 0.80784f},
                                   {0.1372f, 0.81568f, 0.7647f},  {0.61176f, 0.9568f, 0.16078f}, {1, 0.4274f, 0.16862f},
                                   {0.88633f, 0.14901f, 0.64705f}};
    // Exact comparison of floats works because both sides come from the same literals, with no
    // arithmetic between.
    for (std::size_t i = 0; i < 10; ++i)
      for (unsigned int c = 0; c < 3; ++c)
        EXPECT_EQ(colors[i]->GetColor()[c], expected[i][c]) << "entry " << i << ", component " << c;
  }

  TEST(ScreenshotScene, BinaryImagesTakeTheColoursInTurnAndGreyImagesNone)
  {
    const auto colors = screenshot::MakeColorTable();
    const auto nodes = AddAll({Grey(), Binary(), Binary(), Grey()}, colors);
    // An assertion rather than an expectation, since the lines below index the nodes and must not
    // run on a shorter list.
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0]->GetName(), "image0.nrrd");
    for (const char *key : screenshot::ColorKeys)
    {
      EXPECT_EQ(nodes[0]->GetProperty(key), nullptr) << key;
      EXPECT_EQ(nodes[1]->GetProperty(key), colors[0].GetPointer()) << key;
      EXPECT_EQ(nodes[2]->GetProperty(key), colors[1].GetPointer()) << key;
      EXPECT_EQ(nodes[3]->GetProperty(key), nullptr) << key << ": the flag is the node's own, not the previous image's";
    }
  }

  TEST(ScreenshotScene, TheEleventhBinaryImageSharesTheFirstOnesColour)
  {
    const auto colors = screenshot::MakeColorTable();
    // Eleven pointers to one and the same image; each still gets a node of its own and counts as a
    // separate binary image.
    std::vector<vexo::Image::Pointer> images(11, Binary());
    // The grey image takes index 3 and moves the later binary ones up by one: node 11 is binary
    // image 10, entry 10 % 10 = 0, and node 10 is binary image 9, entry 9.
    images.insert(images.begin() + 3, Grey());
    const auto nodes = AddAll(images, colors);
    ASSERT_EQ(nodes.size(), 12u);
    EXPECT_EQ(nodes[11]->GetProperty("color"), colors[0].GetPointer());
    EXPECT_EQ(nodes[11]->GetProperty("color"), nodes[0]->GetProperty("color"));
    EXPECT_EQ(nodes[10]->GetProperty("color"), colors[9].GetPointer()) << "the grey image takes no entry";
  }
} // namespace
