/*
 * Stores one setting as a bool, unsigned int, int, double, string or group of named holders, and
 * converts it to another type on reading. Each setter writes its own member and then the type tag;
 * the tag alone decides which member the As methods read, so older values stay behind unseen.
 * Reading a holder without a value, or a group as a scalar, throws, and the overloads with a
 * default turn that exception into the default. Groups are filled through AddToGroup and read back
 * as texts by AsStringVector.
 */
#include "vexoconfigurationholder.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "vexoexception.h"

namespace vexo
{
  namespace
  {
    // For example "12abc" gives 12, and "3.7" gives 3 when read as int but 3.7 when read as
    // double.
    template <class T>
    T ReadNumber(const std::string &text)
    {
      // Stream extraction: leading blanks skipped, the rest after the number ignored, 0 for a text
      // without a number and the type's limit for a number out of range.
      std::istringstream stream(text);
      // An empty or blank text ends the extraction before anything is stored, so this initial zero
      // is what it returns.
      T value{};
      stream >> value;
      return value;
    }
  } // namespace

  // The source keeps its type tag: a moved-from string holder then reads as an empty text, and a
  // moved-from group as a group without members.
  ConfigurationHolder::ConfigurationHolder(ConfigurationHolder &&other) noexcept
    : m_BoolValue(other.m_BoolValue),
      m_UIntValue(other.m_UIntValue),
      m_IntValue(other.m_IntValue),
      m_DoubleValue(other.m_DoubleValue),
      m_StringValue(std::move(other.m_StringValue)),
      m_GroupValue(std::move(other.m_GroupValue)),
      m_ValueType(other.m_ValueType)
  {
    // The standard leaves moved-from containers in an unspecified state; clearing makes the
    // source's content definite.
    other.m_StringValue.clear();
    other.m_GroupValue.clear();
  }

  ConfigurationHolder &ConfigurationHolder::operator=(ConfigurationHolder &&other) noexcept
  {
    // Without this test the clears below would empty the holder's own string and group on
    // self-assignment.
    if (this == &other)
      return *this;
    m_BoolValue = other.m_BoolValue;
    m_UIntValue = other.m_UIntValue;
    m_IntValue = other.m_IntValue;
    m_DoubleValue = other.m_DoubleValue;
    m_StringValue = std::move(other.m_StringValue);
    m_GroupValue = std::move(other.m_GroupValue);
    m_ValueType = other.m_ValueType;
    other.m_StringValue.clear();
    other.m_GroupValue.clear();
    return *this;
  }

  void ConfigurationHolder::SetBool(bool value)
  {
    m_BoolValue = value;
    m_ValueType = Bool;
  }

  void ConfigurationHolder::SetUnsignedInt(unsigned int value)
  {
    m_UIntValue = value;
    m_ValueType = UnsignedInt;
  }

  void ConfigurationHolder::SetInt(int value)
  {
    m_IntValue = value;
    m_ValueType = Int;
  }

  void ConfigurationHolder::SetDouble(double value)
  {
    m_DoubleValue = value;
    m_ValueType = Double;
  }

  void ConfigurationHolder::SetString(std::string value)
  {
    m_StringValue = std::move(value);
    m_ValueType = String;
  }

  // Stores a copy of the value and replaces a member that has the same key. Members added before a
  // scalar setter was called are still there and become readable again.
  void ConfigurationHolder::AddToGroup(std::string key, const ConfigurationHolder &value)
  {
    m_GroupValue[std::move(key)] = value;
    m_ValueType = Group;
  }

  // An unknown key gets a new default holder. The type tag stays as it is, so only AddToGroup and
  // ClearGroup turn this holder into a group.
  ConfigurationHolder &ConfigurationHolder::At(std::string key)
  {
    return m_GroupValue[std::move(key)];
  }

  // Also the way to get a group without members, for which AsStringVector returns an empty vector.
  void ConfigurationHolder::ClearGroup()
  {
    m_GroupValue.clear();
    m_ValueType = Group;
  }

  bool ConfigurationHolder::AsBool() const
  {
    switch (m_ValueType)
    {
      case None:
        vexoThrow() << ConfigurationNoValueMessage;
      case Bool:
        return m_BoolValue;
      case UnsignedInt:
        return m_UIntValue != 0;
      case Int:
        return m_IntValue != 0;
      case Double:
        // Any non-zero number is true; NaN is not a number and reads as false.
        return !std::isnan(m_DoubleValue) && m_DoubleValue != 0.0;
      case String:
        // Only the exact text "0" is false; "", "false" and "0.0" all read as true.
        return m_StringValue != "0";
      case Group:
        vexoThrow() << ConfigurationGroupToBoolMessage;
    }
    vexoThrow() << ConfigurationUnknownTypeMessage;
  }

  unsigned int ConfigurationHolder::AsUnsignedInt() const
  {
    switch (m_ValueType)
    {
      case None:
        vexoThrow() << ConfigurationNoValueMessage;
      case Bool:
        return m_BoolValue ? 1u : 0u;
      case UnsignedInt:
        return m_UIntValue;
      case Int:
        // Negative values wrap modulo 2^32: -1 becomes 4294967295.
        return static_cast<unsigned int>(m_IntValue);
      case Double:
      {
        // Truncated to 64 bits, of which the low 32 are kept; out of range or NaN gives 0.
        const double truncated = std::trunc(m_DoubleValue);
        // Written as a negated range test because NaN fails both comparisons. The upper bound is
        // excluded, since 2^63 itself does not fit a signed 64-bit integer.
        if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
          return 0u;
        // The signed step comes first because casting a negative double straight to unsigned is
        // undefined. So -1.5 gives 4294967295 and 4294967297.0 gives 1.
        return static_cast<unsigned int>(static_cast<std::uint64_t>(static_cast<std::int64_t>(truncated)) & 0xffffffffu);
      }
      case String:
        return ReadNumber<unsigned int>(m_StringValue);
      case Group:
        vexoThrow() << ConfigurationGroupToUnsignedIntMessage;
    }
    vexoThrow() << ConfigurationUnknownTypeMessage;
  }

  int ConfigurationHolder::AsInt() const
  {
    switch (m_ValueType)
    {
      case None:
        vexoThrow() << ConfigurationNoValueMessage;
      case Bool:
        return m_BoolValue ? 1 : 0;
      case UnsignedInt:
        return static_cast<int>(m_UIntValue);
      case Int:
        return m_IntValue;
      case Double:
      {
        const double truncated = std::trunc(m_DoubleValue);
        // Tested after truncation, so 2147483647.9 still fits. NaN and values out of range give
        // the smallest int: 3e9 reads as -2147483648 here, but as 3000000000 through
        // AsUnsignedInt.
        if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
          return std::numeric_limits<int>::min();
        return static_cast<int>(truncated);
      }
      case String:
        return ReadNumber<int>(m_StringValue);
      case Group:
        vexoThrow() << ConfigurationGroupToIntMessage;
    }
    vexoThrow() << ConfigurationUnknownTypeMessage;
  }

  double ConfigurationHolder::AsDouble() const
  {
    switch (m_ValueType)
    {
      case None:
        vexoThrow() << ConfigurationNoValueMessage;
      case Bool:
        return m_BoolValue ? 1.0 : 0.0;
      case UnsignedInt:
        return m_UIntValue;
      case Int:
        return m_IntValue;
      case Double:
        return m_DoubleValue;
      case String:
        return ReadNumber<double>(m_StringValue);
      case Group:
        vexoThrow() << ConfigurationGroupToDoubleMessage;
    }
    vexoThrow() << ConfigurationUnknownTypeMessage;
  }

  std::string ConfigurationHolder::AsString() const
  {
    std::ostringstream stream;
    switch (m_ValueType)
    {
      case None:
        vexoThrow() << ConfigurationNoValueMessage;
      case Bool:
        return m_BoolValue ? "1" : "0";
      case UnsignedInt:
        stream << m_UIntValue;
        return stream.str();
      case Int:
        stream << m_IntValue;
        return stream.str();
      case Double:
        // Default stream precision keeps six significant digits: 3.14159265 becomes "3.14159".
        stream << m_DoubleValue;
        return stream.str();
      case String:
        return m_StringValue;
      case Group:
        vexoThrow() << ConfigurationGroupToStringMessage;
    }
    vexoThrow() << ConfigurationUnknownTypeMessage;
  }

  // The default stands in for a missing value or a group only. In the numeric overloads a text
  // without a number is no failure: AsInt(5) on "abc" returns 0.
  bool ConfigurationHolder::AsBool(bool defaultValue) const
  {
    try
    {
      return AsBool();
    }
    catch (const vexo::Exception &)
    {
      return defaultValue;
    }
  }

  unsigned int ConfigurationHolder::AsUnsignedInt(unsigned int defaultValue) const
  {
    try
    {
      return AsUnsignedInt();
    }
    catch (const vexo::Exception &)
    {
      return defaultValue;
    }
  }

  int ConfigurationHolder::AsInt(int defaultValue) const
  {
    try
    {
      return AsInt();
    }
    catch (const vexo::Exception &)
    {
      return defaultValue;
    }
  }

  double ConfigurationHolder::AsDouble(double defaultValue) const
  {
    try
    {
      return AsDouble();
    }
    catch (const vexo::Exception &)
    {
      return defaultValue;
    }
  }

  std::string ConfigurationHolder::AsString(std::string defaultValue) const
  {
    try
    {
      return AsString();
    }
    catch (const vexo::Exception &)
    {
      return defaultValue;
    }
  }

  // Returns the members' texts in the container's order, without their keys. A member that has no
  // value or is itself a group makes AsString throw, which fails the whole call.
  std::vector<std::string> ConfigurationHolder::AsStringVector() const
  {
    if (m_ValueType != Group)
      vexoThrow() << ConfigurationNoGroupMessage;
    std::vector<std::string> texts;
    texts.reserve(m_GroupValue.size());
    for (const auto &member : m_GroupValue)
      texts.push_back(member.second.AsString());
    return texts;
  }
} // namespace vexo
