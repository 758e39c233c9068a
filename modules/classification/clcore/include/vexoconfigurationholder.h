#ifndef VEXOCONFIGURATIONHOLDER_H
#define VEXOCONFIGURATIONHOLDER_H

#include <map>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the holder's conversion failures. */
  constexpr const char *ConfigurationNoValueMessage = "No value stored";
  constexpr const char *ConfigurationGroupToBoolMessage = "Cannot convert group data to bool";
  constexpr const char *ConfigurationGroupToUnsignedIntMessage = "Cannot convert group data to unsigned int";
  constexpr const char *ConfigurationGroupToIntMessage = "Cannot convert group data to int";
  constexpr const char *ConfigurationGroupToDoubleMessage = "Cannot convert group data to double";
  constexpr const char *ConfigurationGroupToStringMessage = "Cannot convert group data to string";
  constexpr const char *ConfigurationUnknownTypeMessage = "Unkown Data Type.";
  constexpr const char *ConfigurationNoGroupMessage = "No Group Data, cannot convert to String Vector";

  /** A tagged configuration value: nothing, a bool, an unsigned int, an int, a double, a text or a
   *  group of named holders, converted to each of these forms on request. Conversions that cannot
   *  be made throw vexo::Exception; the forms with a default return the default instead. */
  class ConfigurationHolder
  {
  public:
    enum ValueType
    {
      None = 0,
      Bool = 1,
      UnsignedInt = 2,
      Int = 3,
      Double = 4,
      String = 5,
      Group = 6
    };

    ConfigurationHolder() = default;
    ConfigurationHolder(const ConfigurationHolder &other) = default;
    ConfigurationHolder &operator=(const ConfigurationHolder &other) = default;
    ConfigurationHolder(ConfigurationHolder &&other) noexcept;
    ConfigurationHolder &operator=(ConfigurationHolder &&other) noexcept;
    ~ConfigurationHolder() = default;

    void SetBool(bool value);
    void SetUnsignedInt(unsigned int value);
    void SetInt(int value);
    void SetDouble(double value);
    void SetString(std::string value);

    /** Stores a copy of `value` under `key`, replacing an earlier member; the holder becomes a group. */
    void AddToGroup(std::string key, const ConfigurationHolder &value);
    /** The member under `key`, inserted empty when missing; the holder's own type is not changed. */
    ConfigurationHolder &At(std::string key);
    void ClearGroup();

    ValueType GetValueType() const { return m_ValueType; }

    bool AsBool() const;
    unsigned int AsUnsignedInt() const;
    int AsInt() const;
    double AsDouble() const;
    std::string AsString() const;

    bool AsBool(bool defaultValue) const;
    unsigned int AsUnsignedInt(unsigned int defaultValue) const;
    int AsInt(int defaultValue) const;
    double AsDouble(double defaultValue) const;
    std::string AsString(std::string defaultValue) const;

    /** The members' texts in key order. */
    std::vector<std::string> AsStringVector() const;

  private:
    bool m_BoolValue = false;
    unsigned int m_UIntValue = 0;
    int m_IntValue = 0;
    double m_DoubleValue = 0.0;
    std::string m_StringValue;
    std::map<std::string, ConfigurationHolder> m_GroupValue;
    ValueType m_ValueType = None;
  };
} // namespace vexo

#endif
