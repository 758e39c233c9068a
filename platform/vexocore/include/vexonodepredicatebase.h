#ifndef VEXONODEPREDICATEBASE_H
#define VEXONODEPREDICATEBASE_H

#include <itkObject.h>

#include "VexoCoreExport.h"
#include "vexodatanode.h"

namespace vexo
{
  /** Decides whether a node belongs to a subset of the data storage. */
  class VEXOCORE_EXPORT NodePredicateBase : public itk::Object
  {
  public:
    using Self = NodePredicateBase;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkTypeMacro(NodePredicateBase, itk::Object);

    virtual bool CheckNode(const DataNode *node) const = 0;

  protected:
    NodePredicateBase() = default;
    ~NodePredicateBase() override;
  };
} // namespace vexo

#endif
