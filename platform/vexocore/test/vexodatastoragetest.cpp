/*
 * Checks StandaloneDataStorage: the order of its nodes, their links to parents, the refusals of
 * Add, the events it sends and the bounding geometry over a set of nodes. Nodes flattens a
 * returned set into raw pointers, so content and order compare in one step. The geometry test
 * places images at known positions and compares origin, spacing and voxel counts through GridOf
 * and ExpectGrid.
 */
#include "vexodatastorage.h"
#include "vexoexception.h"
#include "vexorenderingtesthelpers.h"

#include <gtest/gtest.h>

namespace
{
  using vexotest::MakeImage;
  using vexotest::MakeNode;

  // The pointers compare by identity, so two nodes of the same name do not pass for each other.
  // They own nothing; the nodes must stay alive elsewhere while the list is used.
  std::vector<vexo::DataNode *> Nodes(const vexo::DataStorage::SetOfObjects::ConstPointer &set)
  {
    std::vector<vexo::DataNode *> nodes;
    for (const auto &node : *set)
      nodes.push_back(node);
    return nodes;
  }

  TEST(StandaloneDataStorage, KeepsNodesInOrderWithTheirParents)
  {
    auto storage = vexo::StandaloneDataStorage::New();
    auto image = MakeNode(nullptr, "image");
    auto mask = MakeNode(nullptr, "mask");
    auto other = MakeNode(nullptr, "other");
    storage->Add(image);
    storage->Add(mask, image);
    storage->Add(other);
    EXPECT_EQ(Nodes(storage->GetAll()), (std::vector<vexo::DataNode *>{image, mask, other}));
    // GetSources leads from a node to its parent, GetDerivations from the parent back to the node.
    EXPECT_EQ(Nodes(storage->GetSources(mask)), (std::vector<vexo::DataNode *>{image}));
    EXPECT_EQ(Nodes(storage->GetDerivations(image)), (std::vector<vexo::DataNode *>{mask}));
    EXPECT_TRUE(Nodes(storage->GetSources(image)).empty());

    // The whole message is compared, so a refusal must give the right reason and name the right
    // node. A call that returns without an exception is recorded as a failure.
    const auto refused = [&](vexo::DataNode *node, vexo::DataNode *parent, const std::string &message) {
      try
      {
        storage->Add(node, parent);
        ADD_FAILURE() << "no error: " << message;
      }
      catch (const vexo::Exception &error)
      {
        EXPECT_EQ(std::string(error.what()), message);
      }
    };
    refused(nullptr, nullptr, "DataStorage::Add: the node is null");
    refused(mask, nullptr, "DataStorage::Add: the node \"mask\" is already in the data storage");
    refused(MakeNode(nullptr, "new"), MakeNode(nullptr, "stranger"), "DataStorage::Add: the parent node \"stranger\" is not in the data storage");
    // None of the refused calls may leave a node behind, not even the new one whose parent was
    // unknown.
    EXPECT_EQ(storage->GetAll()->size(), 3u);

    // Removing the parent leaves the derived node without a source.
    storage->Remove(image);
    EXPECT_FALSE(storage->Exists(image));
    EXPECT_EQ(Nodes(storage->GetAll()), (std::vector<vexo::DataNode *>{mask, other}));
    EXPECT_TRUE(Nodes(storage->GetSources(mask)).empty());
  }

  TEST(StandaloneDataStorage, TellsObserversOfEachNodeAddedAndRemoved)
  {
    auto storage = vexo::StandaloneDataStorage::New();
    auto image = MakeNode(nullptr, "image");
    auto mask = MakeNode(nullptr, "mask");
    std::vector<std::string> heard;
    // The cast needs no check, because ITK calls this observer just for NodeAddedEvent and events
    // derived from it.
    storage->AddObserver(vexo::NodeAddedEvent(), [&](const itk::EventObject &e) {
      heard.push_back("added " + static_cast<const vexo::NodeAddedEvent &>(e).GetNode()->GetName());
    });
    storage->AddObserver(vexo::NodeRemovedEvent(), [&](const itk::EventObject &e) {
      const vexo::DataNode *node = static_cast<const vexo::NodeRemovedEvent &>(e).GetNode();
      // Asking Exists inside the callback shows that a removal is announced while the node is
      // still stored, so an observer can still look it up.
      heard.push_back("removing " + node->GetName() + (storage->Exists(node) ? " (still there)" : ""));
    });
    storage->AddObserver(itk::ModifiedEvent(), [&](const itk::EventObject &) { heard.push_back("modified"); });
    storage->Add(image);
    storage->Add(mask, image);
    storage->Remove(image);
    // The image is already gone, so this call must send nothing; the last "modified" in the
    // expected list comes from the explicit Modified call.
    storage->Remove(image);
    storage->Modified();
    EXPECT_EQ(heard, (std::vector<std::string>{"added image", "modified", "added mask", "modified", "removing image (still there)", "modified",
                                               "modified"}));
    EXPECT_EQ(storage->GetNamedNode("mask"), mask.GetPointer());
    EXPECT_EQ(storage->GetNamedNode("image"), nullptr);
  }

  // The bounding geometry's grid: origin (voxel 0's centre), spacing, and the voxel counts.
  struct Grid
  {
    std::array<double, 3> origin, spacing;
    std::array<double, 3> sizes;
  };

  // Reads time step 0 alone, which is enough because the test's images have no time axis.
  Grid GridOf(const vexo::TimeGeometry &geometry)
  {
    const vexo::BaseGeometry *g = geometry.GetGeometryForTimeStep(0);
    const auto origin = g->GetOrigin();
    const auto spacing = g->GetSpacing();
    return {{origin[0], origin[1], origin[2]}, {spacing[0], spacing[1], spacing[2]}, {g->GetExtent(0), g->GetExtent(1), g->GetExtent(2)}};
  }

  void ExpectGrid(const Grid &actual, const Grid &expected)
  {
    for (unsigned int axis = 0; axis < 3; ++axis)
    {
      EXPECT_NEAR(actual.origin[axis], expected.origin[axis], 1e-9) << "origin, axis " << axis;
      EXPECT_NEAR(actual.spacing[axis], expected.spacing[axis], 1e-9) << "spacing, axis " << axis;
      EXPECT_NEAR(actual.sizes[axis], expected.sizes[axis], 1e-9) << "voxels, axis " << axis;
    }
  }

  TEST(DataStorage, BoundingGeometryIsTheFirstImagesGridGrownOverEveryImage)
  {
    const auto zero = [](unsigned int, unsigned int, unsigned int) { return short(0); };
    // 4 x 4 x 3 voxels of 1 x 1 x 2 mm from (0, 0, 0): corners -0.5 .. 3.5 and -1 .. 5.
    auto first = MakeImage<short>({4, 4, 3}, zero, vexotest::Scaled(vexotest::Identity, {1, 1, 2}));
    // The same placement as first in a separate image: adding it must not grow the grid.
    auto sameGrid = MakeImage<short>({4, 4, 3}, zero, vexotest::Scaled(vexotest::Identity, {1, 1, 2}));
    // 2 x 1 x 1 voxels of 3 mm centred at (5, 1, 0) and (8, 1, 0): corners x 3.5 .. 9.5, y -0.5 .. 2.5,
    // z -1.5 .. 1.5, which in the first grid's voxels reach x 9, y 2 and z -1.
    auto coarse = MakeImage<short>({2, 1, 1}, zero, vexotest::Scaled(vexotest::Identity, {3, 3, 3}), {5, 1, 0});
    // A 2-D image: one slice of 1 mm at z 0.
    auto planar = MakeImage<unsigned char>({2, 2}, [](unsigned int, unsigned int, unsigned int) { return 0; });

    auto storage = vexo::StandaloneDataStorage::New();
    const auto bounds = [&](std::vector<vexo::Image::Pointer> images) {
      auto set = vexo::DataStorage::SetOfObjects::New();
      // A node without data leads each set, so every case also shows that such a node is passed
      // over.
      set->push_back(MakeNode(nullptr));
      for (const auto &image : images)
        set->push_back(MakeNode(image));
      // The set is handed over directly; none of its nodes is ever added to the storage.
      return storage->ComputeBoundingGeometry3D(set);
    };

    ExpectGrid(GridOf(*bounds({first})), {{0, 0, 0}, {1, 1, 2}, {4, 4, 3}});
    ExpectGrid(GridOf(*bounds({first, sameGrid})), {{0, 0, 0}, {1, 1, 2}, {4, 4, 3}});
    // x from voxel 0 to voxel 9, y from 0 to 2 (index -0.5 .. 3.5 stays), z from index -1 (centre -2 mm) to 2.
    ExpectGrid(GridOf(*bounds({first, coarse})), {{0, 0, -2}, {1, 1, 2}, {10, 4, 4}});
    // A planar image counts as one slice, so its third size is 1 and not 0.
    ExpectGrid(GridOf(*bounds({planar})), {{0, 0, 0}, {1, 1, 1}, {2, 2, 1}});
    // This set holds just the node without data, and without an image there is no grid to return.
    EXPECT_TRUE(bounds({}).IsNull());
  }
} // namespace
