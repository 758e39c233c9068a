#ifndef VEXODATASTORAGE_H
#define VEXODATASTORAGE_H

#include <itkObject.h>
#include <itkObjectFactory.h>
#include <itkVectorContainer.h>

#include <vector>

#include "VexoCoreExport.h"
#include "vexodatanode.h"
#include "vexogeometry.h"

namespace vexo
{
  /** The scene: the data nodes the views show, in the order they were added, with the node each
   *  was derived from. */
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
     *  node, a node already in the storage or a parent that is not in it. */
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
