/*
 * Defines SyncObject's default constructor, copy operations and destructor out of line, with the
 * language's default behaviour.
 */
#include "orvmetaproperty.h"

namespace orv
{
  namespace deployment
  {
    SyncObject::SyncObject() = default;
    SyncObject::SyncObject(const SyncObject &other) = default;
    SyncObject &SyncObject::operator=(const SyncObject &other) = default;
    SyncObject::~SyncObject() = default;
  } // namespace deployment
} // namespace orv
