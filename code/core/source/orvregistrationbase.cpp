/*
 * Keeps the tags of a registration, among them a UID created at construction. Replacing the tags
 * as a whole carries the present UID over unless the new map brings its own.
 */
#include "orvregistrationbase.h"

namespace orv
{
  namespace core
  {
    const char *const RegistrationBase::RegistrationUIDTag = "RegistrationUID";

    RegistrationBase::RegistrationBase() { this->ensureRegistrationUID(); }

    RegistrationBase::~RegistrationBase() = default;

    void RegistrationBase::ensureRegistrationUID()
    {
      // A UID that is already there is kept, so repeated calls do not change the identity.
      if (m_Tags.count(RegistrationUIDTag) == 0)
        m_Tags[RegistrationUIDTag] = generateUID();
    }

    std::string RegistrationBase::getRegistrationUID() const
    {
      auto position = m_Tags.find(RegistrationUIDTag);
      return position == m_Tags.end() ? std::string() : position->second;
    }

    bool RegistrationBase::getTagValue(const std::string &name, std::string &value) const
    {
      auto position = m_Tags.find(name);
      // On a miss value stays untouched, so callers must look at the result first.
      if (position == m_Tags.end())
        return false;
      value = position->second;
      return true;
    }

    void RegistrationBase::setTagValues(const TagMapType &tags)
    {
      // Working on a copy leaves m_Tags unchanged until the swap, so an exception while copying
      // loses nothing, and the old UID can still be read below.
      TagMapType copy = tags;
      if (copy.count(RegistrationUIDTag) == 0)
        copy[RegistrationUIDTag] = this->getRegistrationUID();
      m_Tags.swap(copy);
      this->Modified();
    }

    RegistrationBase::TagMapType &RegistrationBase::getTagValues() { return m_Tags; }

    void RegistrationBase::PrintSelf(std::ostream &os, itk::Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      os << indent << "MovingDimensions: " << this->getMovingDimensions() << std::endl;
      os << indent << "TargetDimensions: " << this->getTargetDimensions() << std::endl;
      os << indent << "Registration tags: " << std::endl;
      for (const auto &tag : m_Tags)
        os << indent.GetNextIndent() << tag.first << ": " << tag.second << std::endl;
      os << std::endl;
    }
  } // namespace core
} // namespace orv
