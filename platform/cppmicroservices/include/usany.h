#ifndef USANY_H
#define USANY_H

#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace us
{

/** Thrown by any_cast when the value does not hold exactly the requested type, or is empty. */
class BadAnyCastException : public std::bad_cast
{
public:
  /** The one message of every failed conversion. */
  static constexpr const char* Message = "Failed to convert between Any types";

  const char* what() const noexcept override { return Message; }
};

namespace detail
{
// A C string is kept as std::string, so that any_cast<std::string> finds it.
template <typename T>
struct AnyStoredTypeOf
{
  using type = T;
};
template <>
struct AnyStoredTypeOf<char*>
{
  using type = std::string;
};
template <>
struct AnyStoredTypeOf<const char*>
{
  using type = std::string;
};
template <typename T>
using AnyStoredType = AnyStoredTypeOf<std::decay_t<T>>;

template <typename T, typename = void>
struct IsStreamable : std::false_type
{
};
template <typename T>
struct IsStreamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
  : std::true_type
{
};

template <typename T>
std::string AnyValueToString(const T& value)
{
  if constexpr (IsStreamable<T>::value)
  {
    // Classic locale: a number reads the same whatever locale the process has set.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
  }
  else
  {
    return std::string("[") + typeid(T).name() + "]";
  }
}

template <typename T, typename Alloc>
std::string AnyValueToString(const std::vector<T, Alloc>& values)
{
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i)
  {
    if (i > 0)
    {
      text += ',';
    }
    text += AnyValueToString(values[i]);
  }
  return text;
}
} // namespace detail

/**
 * Type-erased value. Holds one value of any copyable type, or nothing.
 *
 * Text form (ToString): a std::string as it is; bool as "1" or "0"; numbers as a default
 * std::ostream in the "C" locale writes them (float 0.1f gives "0.1", precision 6); a
 * std::vector of values as the elements' texts joined with ","; an empty value as "".
 * A type without an output operator gives its type name in brackets.
 * A C string (char* or const char*) is stored as std::string.
 */
class Any
{
public:
  Any() noexcept = default;

  template <typename ValueType,
            typename = std::enable_if_t<!std::is_same<std::decay_t<ValueType>, Any>::value>>
  Any(ValueType&& value)
    : m_Content(new Holder<typename detail::AnyStoredType<ValueType>::type>(std::forward<ValueType>(value)))
  {
  }

  Any(const Any& other) : m_Content(other.m_Content ? other.m_Content->Clone() : nullptr) {}
  Any(Any&& other) noexcept = default;

  Any& operator=(const Any& other)
  {
    Any(other).Swap(*this);
    return *this;
  }
  Any& operator=(Any&& other) noexcept = default;

  template <typename ValueType,
            typename = std::enable_if_t<!std::is_same<std::decay_t<ValueType>, Any>::value>>
  Any& operator=(ValueType&& value)
  {
    Any(std::forward<ValueType>(value)).Swap(*this);
    return *this;
  }

  ~Any() = default;

  Any& Swap(Any& other) noexcept
  {
    m_Content.swap(other.m_Content);
    return *this;
  }

  bool Empty() const noexcept { return !m_Content; }

  std::string ToString() const { return m_Content ? m_Content->ToString() : std::string(); }

  /** Type of the stored value; typeid(void) when empty. */
  const std::type_info& Type() const noexcept { return m_Content ? m_Content->Type() : typeid(void); }

private:
  struct Placeholder
  {
    virtual ~Placeholder() = default;
    virtual const std::type_info& Type() const noexcept = 0;
    virtual Placeholder* Clone() const = 0;
    virtual std::string ToString() const = 0;
  };

  template <typename T>
  struct Holder final : Placeholder
  {
    template <typename U>
    explicit Holder(U&& value) : held(std::forward<U>(value))
    {
    }
    const std::type_info& Type() const noexcept override { return typeid(T); }
    Placeholder* Clone() const override { return new Holder(held); }
    std::string ToString() const override { return detail::AnyValueToString(held); }

    T held;
  };

  template <typename T>
  friend T* any_cast(Any* operand) noexcept;

  std::unique_ptr<Placeholder> m_Content;
};

/** Address of the stored value when it is exactly a T, otherwise (or for null / empty) nullptr. */
template <typename T>
T* any_cast(Any* operand) noexcept
{
  if (operand == nullptr || operand->Empty() || operand->Type() != typeid(T))
  {
    return nullptr;
  }
  return &static_cast<Any::Holder<T>*>(operand->m_Content.get())->held;
}

template <typename T>
const T* any_cast(const Any* operand) noexcept
{
  return any_cast<T>(const_cast<Any*>(operand));
}

/**
 * The stored value as ValueType (a T, const T& or, from a non-const Any, T&), where T must be
 * exactly the stored type; otherwise, or when empty, throws BadAnyCastException.
 */
template <typename ValueType>
ValueType any_cast(const Any& operand)
{
  using T = std::remove_cv_t<std::remove_reference_t<ValueType>>;
  const T* result = any_cast<T>(&operand);
  if (result == nullptr)
  {
    throw BadAnyCastException();
  }
  return *result;
}

template <typename ValueType>
ValueType any_cast(Any& operand)
{
  using T = std::remove_cv_t<std::remove_reference_t<ValueType>>;
  T* result = any_cast<T>(&operand);
  if (result == nullptr)
  {
    throw BadAnyCastException();
  }
  return *result;
}

} // namespace us

#endif
