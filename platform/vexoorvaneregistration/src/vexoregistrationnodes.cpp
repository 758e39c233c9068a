// The registration nodes: telling them apart, their data's ids and the result nodes of a run.

#include "orvregistrationbase.h"
#include "vexoexception.h"
#include "vexoorvregistrationwrapper.h"
#include "vexoregistrationhelper.h"
#include "vexoresultnodegenerator.h"
#include "vexouidhelper.h"

namespace vexo
{
  // A wrapper counts even while it holds no registration, so a true result does not promise that
  // GetRegistration returns something.
  bool VEXORegistrationHelper::IsRegNode(const DataNode *node)
  {
    return node != nullptr && dynamic_cast<const ORVRegistrationWrapper *>(node->GetData()) != nullptr;
  }

  const orv::core::RegistrationBase *VEXORegistrationHelper::GetRegistration(const DataNode *node)
  {
    // The cast gives null both for a node without data and for data of another class, so one test
    // below covers these cases and the null node.
    const auto *wrapper = node != nullptr ? dynamic_cast<const ORVRegistrationWrapper *>(node->GetData()) : nullptr;
    // The wrapper keeps ownership of the returned registration; a caller that needs it for longer
    // than the node's data has to hold its own smart pointer.
    return wrapper != nullptr ? wrapper->GetRegistration() : nullptr;
  }

  std::string EnsureUID(BaseData *data)
  {
    if (data == nullptr)
      vexoThrow() << EnsureUIDNoDataText;
    PropertyList *properties = data->GetPropertyList();
    std::string uid;
    // An id stored as empty text counts as missing and is replaced by a new one.
    if (properties->GetStringProperty(DataUIDPropertyKey, uid) && !uid.empty())
      return uid;
    uid = orv::core::generateUID();
    // Storing the id is what makes later calls return the same text, so asking for an id changes
    // the data's property list.
    properties->SetStringProperty(DataUIDPropertyKey, uid.c_str());
    return uid;
  }

  DataNode::Pointer generateRegistrationResultNode(const std::string &nodeName,
                                                   ORVRegistrationWrapper *resultReg,
                                                   const std::string &algorithmUID,
                                                   const std::string &movingDataUID,
                                                   const std::string &targetDataUID)
  {
    // Checked before anything is written, so a failed call leaves no node and no properties
    // behind.
    if (resultReg == nullptr)
      vexoThrow() << ResultNodeNoRegistrationText;
    // The properties go onto the caller's wrapper itself, not onto a copy. A second call with the
    // same wrapper overwrites the three UIDs that the first one recorded.
    PropertyList *properties = resultReg->GetPropertyList();
    properties->SetStringProperty(RegistrationAlgorithmUIDPropertyKey, algorithmUID.c_str());
    properties->SetStringProperty(RegistrationMovingDataUIDPropertyKey, movingDataUID.c_str());
    properties->SetStringProperty(RegistrationTargetDataUIDPropertyKey, targetDataUID.c_str());
    auto node = DataNode::New();
    node->SetData(resultReg);
    node->SetName(nodeName);
    return node;
  }

  DataNode::Pointer generateMappedResultNode(const std::string &nodeName,
                                             BaseData *mappedData,
                                             const std::string &regUID,
                                             const std::string &inputDataUID,
                                             bool refinedGeometry,
                                             const std::string &interpolationLabel)
  {
    if (mappedData == nullptr)
      vexoThrow() << ResultNodeNoDataText;
    // As with the registration node, the records are written to the object passed in. Mapped data
    // that is used for a second result node carries the values of the latest call only.
    PropertyList *properties = mappedData->GetPropertyList();
    // This is the link back to the registration: it matches a registration node when the caller
    // passes the text that EnsureUID gives for that node's data.
    properties->SetStringProperty(MappingRegistrationUIDPropertyKey, regUID.c_str());
    properties->SetStringProperty(MappingInputDataUIDPropertyKey, inputDataUID.c_str());
    properties->SetBoolProperty(MappingRefinedGeometryPropertyKey, refinedGeometry);
    properties->SetStringProperty(MappingInterpolatorPropertyKey, interpolationLabel.c_str());
    auto node = DataNode::New();
    node->SetData(mappedData);
    node->SetName(nodeName);
    return node;
  }
} // namespace vexo
