#ifndef VEXODATASTORAGE_H
#define VEXODATASTORAGE_H

#include <itkObject.h>
#include <itkObjectFactory.h>
#include <itkVectorContainer.h>

#include <vector>

#include "VexoCoreExport.h"
#include "vexodatanode.h"
#include "vexogeometry.h"
#include "vexonodepredicatebase.h"

namespace vexo
{
  /** An event of the data storage about one node. The node is valid while the event is handled. */
  class VEXOCORE_EXPORT DataStorageNodeEvent : public itk::AnyEvent
  {
  public:
    explicit DataStorageNodeEvent(const DataNode *node = nullptr) : m_Node(node) {}
    DataStorageNodeEvent(const DataStorageNodeEvent &other) : itk::AnyEvent(other), m_Node(other.m_Node) {}
    DataStorageNodeEvent &operator=(const DataStorageNodeEvent &) = delete;
    const char *GetEventName() const override { return "DataStorageNodeEvent"; }
    bool CheckEvent(const itk::EventObject *e) const override { return dynamic_cast<const DataStorageNodeEvent *>(e) != nullptr; }
    itk::EventObject *MakeObject() const override { return new DataStorageNodeEvent; }
    const DataNode *GetNode() const { return m_Node; }

  private:
    const DataNode *m_Node;
  };

  /** Raised after a node was added. */
  class VEXOCORE_EXPORT NodeAddedEvent : public DataStorageNodeEvent
  {
  public:
    explicit NodeAddedEvent(const DataNode *node = nullptr) : DataStorageNodeEvent(node) {}
    const char *GetEventName() const override { return "NodeAddedEvent"; }
    bool CheckEvent(const itk::EventObject *e) const override { return dynamic_cast<const NodeAddedEvent *>(e) != nullptr; }
    itk::EventObject *MakeObject() const override { return new NodeAddedEvent; }
  };

  /** Raised before a node is removed, while it is still in the storage. */
  class VEXOCORE_EXPORT NodeRemovedEvent : public DataStorageNodeEvent
  {
  public:
    explicit NodeRemovedEvent(const DataNode *node = nullptr) : DataStorageNodeEvent(node) {}
    const char *GetEventName() const override { return "NodeRemovedEvent"; }
    bool CheckEvent(const itk::EventObject *e) const override { return dynamic_cast<const NodeRemovedEvent *>(e) != nullptr; }
    itk::EventObject *MakeObject() const override { return new NodeRemovedEvent; }
  };

  /** The scene: the data nodes the views show, in the order they were added, with the node each
   *  was derived from. Observers (AddObserver) get a NodeAddedEvent after each addition, a
   *  NodeRemovedEvent before each removal and, after either, an itk::ModifiedEvent; Modified()
   *  raises the last one alone, for changes of the nodes (their names, their selection). GUI thread
   *  only once views use it. */
  class VEXOCORE_EXPORT DataStorage : public itk::Object
  {
  public:
    using Self = DataStorage;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using SetOfObjects = itk::VectorContainer<unsigned int, DataNode::Pointer>;
    itkTypeMacro(DataStorage, itk::Object);

    /** Adds `node`, derived from `parent` when one is given. Throws vexo::Exception for a null
     *  node, a node already in the storage or a parent that is not in it. Observers must not throw. */
    virtual void Add(DataNode *node, DataNode *parent = nullptr) = 0;
    /** Removes `node` and the links of the nodes derived from it; a node not in the storage is ignored. */
    virtual void Remove(const DataNode *node) = 0;
    virtual bool Exists(const DataNode *node) const = 0;
    /** Every node, in the order added. */
    virtual SetOfObjects::ConstPointer GetAll() const = 0;
    /** The node `node` was derived from (none or one). */
    virtual SetOfObjects::ConstPointer GetSources(const DataNode *node) const = 0;
    /** The nodes derived directly from `node`, in the order added. */
    virtual SetOfObjects::ConstPointer GetDerivations(const DataNode *node) const = 0;

    /** The nodes that `condition` accepts, in the order added; every node when it is null. */
    SetOfObjects::ConstPointer GetSubset(const NodePredicateBase *condition) const;
    /** The first node, in the order added, whose name is `name`; null when there is none. */
    DataNode *GetNamedNode(const std::string &name) const;

    /** The grid that holds every image of `input`: the first image's directions and spacing, its
     *  index box grown to whole voxels until it covers every voxel corner of every image. Nodes
     *  without an image are ignored; the number of time steps is the largest among the images.
     *  Null when `input` holds no image. */
    TimeGeometry::Pointer ComputeBoundingGeometry3D(const SetOfObjects *input) const;

  protected:
    DataStorage() = default;
    ~DataStorage() override = default;
  };

  /** A data storage of its own, kept in memory. */
  class VEXOCORE_EXPORT StandaloneDataStorage : public DataStorage
  {
  public:
    using Self = StandaloneDataStorage;
    using Superclass = DataStorage;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(StandaloneDataStorage, DataStorage);

    void Add(DataNode *node, DataNode *parent = nullptr) override;
    void Remove(const DataNode *node) override;
    bool Exists(const DataNode *node) const override;
    SetOfObjects::ConstPointer GetAll() const override;
    SetOfObjects::ConstPointer GetSources(const DataNode *node) const override;
    SetOfObjects::ConstPointer GetDerivations(const DataNode *node) const override;

  protected:
    StandaloneDataStorage() = default;
    ~StandaloneDataStorage() override = default;

  private:
    struct Entry
    {
      DataNode::Pointer node;
      DataNode::Pointer parent;
    };
    std::vector<Entry> m_Entries;
  };
} // namespace vexo

#endif
