#ifndef VEXOLOOKUPTABLES_H
#define VEXOLOOKUPTABLES_H

#include <map>
#include <ostream>
#include <string>

#include "vexoexception.h"

namespace vexo
{
  /** A table of values by identifier, for properties that hold one value per label or per slice. */
  template <class T>
  class GenericLookupTable
  {
  public:
    using IdentifierType = unsigned int;
    using ValueType = T;
    using LookupTableType = std::map<IdentifierType, ValueType>;

    void SetTableValue(IdentifierType id, const ValueType &value) { m_Table[id] = value; }
    bool ValueExists(IdentifierType id) const { return m_Table.count(id) > 0; }
    /** The value under `id`; throws vexo::Exception when there is none. */
    ValueType GetTableValue(IdentifierType id) const
    {
      const auto found = m_Table.find(id);
      if (found == m_Table.end())
        vexoThrow() << "The lookup table has no value for the identifier " << id;
      return found->second;
    }
    const LookupTableType &GetLookupTable() const { return m_Table; }

    bool operator==(const GenericLookupTable &other) const { return m_Table == other.m_Table; }
    bool operator!=(const GenericLookupTable &other) const { return !(*this == other); }

  private:
    LookupTableType m_Table;
  };

  /** Writes the entries in identifier order as "[id: value, id: value]". */
  template <class T>
  std::ostream &operator<<(std::ostream &stream, const GenericLookupTable<T> &table)
  {
    stream << "[";
    const char *separator = "";
    for (const auto &entry : table.GetLookupTable())
    {
      stream << separator << entry.first << ": " << entry.second;
      separator = ", ";
    }
    return stream << "]";
  }

  using BoolLookupTable = GenericLookupTable<bool>;
  using IntLookupTable = GenericLookupTable<int>;
  using FloatLookupTable = GenericLookupTable<float>;
  using StringLookupTable = GenericLookupTable<std::string>;
} // namespace vexo

#endif
