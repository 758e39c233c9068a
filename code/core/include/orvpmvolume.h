/*
 * Stores a box as two separate vectors of doubles, so the number of axes is chosen at run time.
 * Each setter changes one vector and leaves the other alone, so callers keep the two lengths
 * equal.
 */
#ifndef ORVPMVOLUME_H
#define ORVPMVOLUME_H

#include <ostream>
#include <vector>

namespace orv
{
  namespace core
  {
    namespace continuous
    {
      /** A box in continuous space: an origin and a size per axis. */
      class PMVolume
      {
      public:
        using ValueVectorType = std::vector<double>;
        using IndexType = unsigned long;

        // Leaves both vectors empty, which gives dimension 0 and no valid index.
        PMVolume() = default;
        PMVolume(const ValueVectorType &origin, const ValueVectorType &size);
        // Being explicit, it keeps a plain vector from silently becoming a box, for instance in a
        // comparison.
        explicit PMVolume(const ValueVectorType &size);
        PMVolume(const PMVolume &other) = default;
        PMVolume &operator=(const PMVolume &other);
        ~PMVolume() = default;

        const ValueVectorType &getOrigin() const { return m_Origin; }
        const ValueVectorType &getSize() const { return m_Size; }
        /** The index is not checked. */
        double getOrigin(IndexType index) const { return m_Origin[index]; }
        double getSize(IndexType index) const { return m_Size[index]; }
        void setOrigin(const ValueVectorType &origin) { m_Origin = origin; }
        void setSize(const ValueVectorType &size) { m_Size = size; }
        // Overwrites an existing element and does not grow the vector: set a whole vector of the
        // right length first.
        void setOrigin(IndexType index, double value) { m_Origin[index] = value; }
        void setSize(IndexType index, double value) { m_Size[index] = value; }

        // Counts the sizes only: sizes {10, 20, 5} give 3, whatever the origin holds.
        unsigned int getVolumeDimension() const { return static_cast<unsigned int>(m_Size.size()); }

        bool operator==(const PMVolume &other) const;

      private:
        ValueVectorType m_Origin;
        ValueVectorType m_Size;
      };

      std::ostream &operator<<(std::ostream &os, const PMVolume &volume);
    } // namespace continuous
  } // namespace core
} // namespace orv

#endif
