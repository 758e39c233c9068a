#ifndef VEXOUIDHELPER_H
#define VEXOUIDHELPER_H

#include <string>

#include "vexobasedata.h"

namespace vexo
{
  /** The string property of a data object's own property list that holds its unique id. */
  constexpr const char *DataUIDPropertyKey = "data.uid";
  constexpr const char *EnsureUIDNoDataText = "EnsureUID: no data given";

  /** The unique id of `data`: the text of its DataUIDPropertyKey property, made (a new DICOM UID)
   *  and stored the first time it is asked for, so that every later call gives the same text.
   *  A copy of the data copies its property list and so its id. vexo::Exception for null data. GUI
   *  thread only, like the data's properties. */
  std::string EnsureUID(BaseData *data);
} // namespace vexo

#endif
