/*
 * Holds an axis-aligned volume as an origin vector and a size vector, with copying, exact
 * comparison and text output. The constructors store the vectors as given and do not compare their
 * lengths.
 */
#include "orvpmvolume.h"

namespace orv
{
  namespace core
  {
    namespace continuous
    {
      PMVolume::PMVolume(const ValueVectorType &origin, const ValueVectorType &size) : m_Origin(origin), m_Size(size) {}

      // The origin gets one zero per entry of size, so size {2, 3} gives origin {0, 0}.
      PMVolume::PMVolume(const ValueVectorType &size) : m_Origin(size.size(), 0.0), m_Size(size) {}

      PMVolume &PMVolume::operator=(const PMVolume &other)
      {
        if (this != &other)
        {
          m_Origin = other.m_Origin;
          m_Size = other.m_Size;
        }
        return *this;
      }

      bool PMVolume::operator==(const PMVolume &other) const
      {
        // std::vector's == compares doubles with ==, so a NaN entry never matches.
        return m_Origin == other.m_Origin && m_Size == other.m_Size;
      }

      namespace
      {
        void WriteValues(std::ostream &os, const PMVolume::ValueVectorType &values)
        {
          for (std::size_t i = 0; i < values.size(); ++i)
          {
            if (i > 0)
              os << ";";
            os << values[i];
          }
        }
      } // namespace

      std::ostream &operator<<(std::ostream &os, const PMVolume &volume)
      {
        // For origin {0, 0} and size {2, 3} the text is PMVolume[origin[0;0] size[2;3]].
        os << "PMVolume[origin[";
        WriteValues(os, volume.getOrigin());
        os << "] size[";
        WriteValues(os, volume.getSize());
        os << "]]";
        return os;
      }
    } // namespace continuous
  } // namespace core
} // namespace orv
