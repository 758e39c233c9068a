/*
 * Tests a node by the run-time class of its data; the predicate keeps no state of its own, so
 * CheckNode depends only on the node.
 */
#ifndef VEXONODEPREDICATEDATATYPE_H
#define VEXONODEPREDICATEDATATYPE_H

#include <itkObjectFactory.h>

#include "vexonodepredicatebase.h"

namespace vexo
{
  /** Accepts a node whose data are present and a T (subclasses included). */
  template <class T>
  class TNodePredicateDataType : public NodePredicateBase
  {
  public:
    using Self = TNodePredicateDataType;
    using Superclass = NodePredicateBase;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(TNodePredicateDataType, NodePredicateBase);

    bool CheckNode(const DataNode *node) const override
    {
      // The node is tested before GetData is called through it; dynamic_cast turns null data into
      // null, so a node without data gives false.
      return node != nullptr && dynamic_cast<const T *>(node->GetData()) != nullptr;
    }

  protected:
    TNodePredicateDataType() = default;
    ~TNodePredicateDataType() override = default;
  };
} // namespace vexo

#endif
