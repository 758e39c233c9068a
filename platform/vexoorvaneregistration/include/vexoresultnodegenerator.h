#ifndef VEXORESULTNODEGENERATOR_H
#define VEXORESULTNODEGENERATOR_H

// The data nodes of registration results: a registration node records which algorithm made it
// from which images, a mapped node which registration mapped which input, both as string
// properties of the node's data (so that they travel with the data).

#include <string>

#include "vexobasedata.h"
#include "vexodatanode.h"
#include "vexoorvregistrationwrapper.h"

namespace vexo
{
  /** Properties of a registration node's data. */
  constexpr const char *RegistrationAlgorithmUIDPropertyKey = "orvane.registration.algorithm.uid";
  constexpr const char *RegistrationMovingDataUIDPropertyKey = "orvane.registration.moving.data.uid";
  constexpr const char *RegistrationTargetDataUIDPropertyKey = "orvane.registration.target.data.uid";
  /** Properties of a mapped node's data. */
  constexpr const char *MappingRegistrationUIDPropertyKey = "orvane.mapping.registration.uid";
  constexpr const char *MappingInputDataUIDPropertyKey = "orvane.mapping.input.data.uid";
  constexpr const char *MappingInterpolatorPropertyKey = "orvane.mapping.interpolator";
  /** Boolean: whether the mapped data's geometry was refined instead of resampled onto. */
  constexpr const char *MappingRefinedGeometryPropertyKey = "orvane.mapping.refined.geometry";

  constexpr const char *ResultNodeNoRegistrationText = "generateRegistrationResultNode: no registration given";
  constexpr const char *ResultNodeNoDataText = "generateMappedResultNode: no mapped data given";

  /** A new node named `nodeName` holding `resultReg`, with the algorithm's UID and the UIDs of the
   *  moving and target data as properties of the wrapper. vexo::Exception without a wrapper. */
  DataNode::Pointer generateRegistrationResultNode(const std::string &nodeName,
                                                   ORVRegistrationWrapper *resultReg,
                                                   const std::string &algorithmUID,
                                                   const std::string &movingDataUID,
                                                   const std::string &targetDataUID);

  /** A new node named `nodeName` holding `mappedData`, with the registration's UID, the input's
   *  UID, whether the geometry was refined and the interpolator's label as properties of the data.
   *  vexo::Exception without data. */
  DataNode::Pointer generateMappedResultNode(const std::string &nodeName,
                                             BaseData *mappedData,
                                             const std::string &regUID,
                                             const std::string &inputDataUID,
                                             bool refinedGeometry,
                                             const std::string &interpolationLabel);
} // namespace vexo

#endif
