/*
 * Keeps data nodes with an optional parent each, answers queries about them and computes one
 * geometry that encloses their images. The queries build on GetAll, which StandaloneDataStorage
 * answers with a new set in order of insertion. Add and Remove notify observers while the node is
 * in the storage. Add keeps two rules that the other methods rely on: no node is null or entered
 * twice, and a parent is already stored when its child arrives.
 */
#include "vexodatastorage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vexocoreimage.h"
#include "vexoexception.h"

namespace vexo
{
  namespace
  {
    // Copies the nodes into a new set, so later changes to the storage do not disturb a caller
    // walking through it.
    DataStorage::SetOfObjects::Pointer MakeSet(const std::vector<DataNode::Pointer> &nodes)
    {
      auto set = DataStorage::SetOfObjects::New();
      set->reserve(nodes.size());
      for (const auto &node : nodes)
        set->push_back(node);
      return set;
    }

    /** A corner lying within this fraction of a voxel of a voxel edge counts as on the edge, so
     *  that rounding in the transforms adds no voxel. */
    constexpr double EdgeTolerance = 1e-6;
  } // namespace

  NodePredicateBase::~NodePredicateBase() = default;

  DataStorage::SetOfObjects::ConstPointer DataStorage::GetSubset(const NodePredicateBase *condition) const
  {
    const SetOfObjects::ConstPointer all = this->GetAll();
    if (condition == nullptr)
      return all;
    std::vector<DataNode::Pointer> nodes;
    for (const DataNode::Pointer &node : *all)
      if (condition->CheckNode(node))
        nodes.push_back(node);
    return MakeSet(nodes).GetPointer();
  }

  // With equal names the first node in the set's order wins. The caller gets a plain pointer that
  // does not keep the node alive.
  DataNode *DataStorage::GetNamedNode(const std::string &name) const
  {
    // The set is held: a range over the temporary pointer's object would outlive it.
    const SetOfObjects::ConstPointer all = this->GetAll();
    for (const DataNode::Pointer &node : *all)
      if (node->GetName() == name)
        return node;
    return nullptr;
  }

  // Takes the grid of the first usable image as reference, maps the corners of each image into it
  // and rounds the enclosing box to whole voxels. Nodes without an initialized image are skipped;
  // null is returned when none is left. The result therefore depends on the order of the input.
  TimeGeometry::Pointer DataStorage::ComputeBoundingGeometry3D(const SetOfObjects *input) const
  {
    if (input == nullptr)
      return nullptr;
    const BaseGeometry *reference = nullptr;
    std::uint64_t timeSteps = 1;
    double low[3], high[3];
    for (const DataNode::Pointer &node : *input)
    {
      const auto *image = node ? dynamic_cast<const Image *>(node->GetData()) : nullptr;
      if (image == nullptr || !image->IsInitialized() || image->GetGeometry(0) == nullptr)
        continue;
      // The box is built from time step 0 alone; later steps count only towards the number of
      // steps.
      const BaseGeometry *geometry = image->GetGeometry(0);
      if (reference == nullptr)
      {
        reference = geometry;
        // Starting from infinities lets the first corner set both bounds.
        std::fill(low, low + 3, std::numeric_limits<double>::infinity());
        std::fill(high, high + 3, -std::numeric_limits<double>::infinity());
      }
      timeSteps = std::max(timeSteps, image->GetTimeSteps());
      // Voxel corners lie half a voxel before the first and after the last voxel centre.
      for (unsigned int corner = 0; corner < 8; ++corner)
      {
        Point3D index;
        // Each bit of `corner` picks one end of an axis: 5 is binary 101, so axes 0 and 2 take the
        // far end and axis 1 the near one.
        for (unsigned int axis = 0; axis < 3; ++axis)
          index[axis] = (corner >> axis & 1) ? image->GetDimension(axis) - 0.5 : -0.5;
        // An image may be rotated against the reference, so any of its eight corners can be the
        // extreme one.
        const Point3D inReference = reference->WorldToIndex(geometry->IndexToWorld(index));
        for (unsigned int axis = 0; axis < 3; ++axis)
        {
          low[axis] = std::min(low[axis], inReference[axis]);
          high[axis] = std::max(high[axis], inReference[axis]);
        }
      }
    }
    if (reference == nullptr)
      return nullptr;

    // The index box of whole voxels, [first, last + 1) on each axis, in the first image's grid.
    Point3D first;
    std::array<std::uint64_t, 3> sizes;
    for (unsigned int axis = 0; axis < 3; ++axis)
    {
      // Adding 0.5 turns centre-based indices into voxel edges. Ten voxels span -0.5 to 9.5, which
      // gives begin 0 and end 10. If rounding makes the upper bound 9.5000001, the tolerance still
      // gives 10 instead of 11.
      const double begin = std::floor(low[axis] + 0.5 + EdgeTolerance);
      const double end = std::ceil(high[axis] + 0.5 - EdgeTolerance);
      first[axis] = begin;
      // Tested before the sizes are narrowed to unsigned int for the slice count.
      if (end - begin > double(std::numeric_limits<unsigned int>::max()))
        vexoThrow() << "DataStorage::ComputeBoundingGeometry3D: the images span more than " << std::numeric_limits<unsigned int>::max()
                    << " voxels along axis " << axis;
      sizes[axis] = end > begin ? static_cast<std::uint64_t>(end - begin) : 0;
    }
    auto slice = BaseGeometry::New();
    slice->SetIndexToWorldTransform(reference->GetIndexToWorldTransform());
    // Voxel `first` can have negative indices when another image starts before the reference, so
    // the origin moves to its world position while the axes stay those of the reference.
    slice->SetOrigin(reference->IndexToWorld(first));
    // The geometry describes a single slice; the third size becomes the number of slices below.
    slice->SetExtentInIndexUnits({sizes[0], sizes[1], 1});
    auto sliced = SlicedGeometry3D::New();
    sliced->InitializeUniformSlices(slice, static_cast<unsigned int>(sizes[2]));
    auto timeGeometry = ProportionalTimeGeometry::New();
    timeGeometry->Initialize(sliced, timeSteps);
    return timeGeometry.GetPointer();
  }

  void StandaloneDataStorage::Add(DataNode *node, DataNode *parent)
  {
    if (node == nullptr)
      vexoThrow() << "DataStorage::Add: the node is null";
    if (this->Exists(node))
      vexoThrow() << "DataStorage::Add: the node \"" << node->GetName() << "\" is already in the data storage";
    // The node itself is not stored yet, so it cannot be its own parent, and the parent links
    // cannot form a cycle.
    if (parent != nullptr && !this->Exists(parent))
      vexoThrow() << "DataStorage::Add: the parent node \"" << parent->GetName() << "\" is not in the data storage";
    // Stored before the event, so observers already find the node and its parent.
    m_Entries.push_back({node, parent});
    this->InvokeEvent(NodeAddedEvent(node));
    this->Modified();
  }

  void StandaloneDataStorage::Remove(const DataNode *node)
  {
    const auto found = std::find_if(m_Entries.begin(), m_Entries.end(), [node](const Entry &e) { return e.node == node; });
    if (node == nullptr || found == m_Entries.end())
      return;
    // The entry keeps the node alive until every link to it is gone.
    const DataNode::Pointer removed = found->node;
    // Sent before the entry is erased, so observers can still ask for the node's sources and
    // derivations.
    this->InvokeEvent(NodeRemovedEvent(removed));
    // An observer may have changed the entries.
    const auto entry = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry &e) { return e.node == removed; });
    // An observer has already removed the node; that call cleared the links and reported the
    // change.
    if (entry == m_Entries.end())
      return;
    m_Entries.erase(entry);
    // Children stay in the storage and become nodes without a parent.
    for (Entry &entry : m_Entries)
      if (entry.parent == removed)
        entry.parent = nullptr;
    this->Modified();
  }

  bool StandaloneDataStorage::Exists(const DataNode *node) const
  {
    return node != nullptr &&
           std::any_of(m_Entries.begin(), m_Entries.end(), [node](const Entry &e) { return e.node == node; });
  }

  DataStorage::SetOfObjects::ConstPointer StandaloneDataStorage::GetAll() const
  {
    std::vector<DataNode::Pointer> nodes;
    for (const Entry &entry : m_Entries)
      nodes.push_back(entry.node);
    return MakeSet(nodes).GetPointer();
  }

  // Gives the direct parent only, so the set holds at most one node; it is empty for a null or
  // unknown node.
  DataStorage::SetOfObjects::ConstPointer StandaloneDataStorage::GetSources(const DataNode *node) const
  {
    std::vector<DataNode::Pointer> nodes;
    for (const Entry &entry : m_Entries)
      if (entry.node == node && entry.parent)
        nodes.push_back(entry.parent);
    return MakeSet(nodes).GetPointer();
  }

  DataStorage::SetOfObjects::ConstPointer StandaloneDataStorage::GetDerivations(const DataNode *node) const
  {
    std::vector<DataNode::Pointer> nodes;
    // Nodes without a parent store null there, so without the null test a null `node` would match
    // all of them.
    for (const Entry &entry : m_Entries)
      if (node != nullptr && entry.parent == node)
        nodes.push_back(entry.node);
    return MakeSet(nodes).GetPointer();
  }
} // namespace vexo
