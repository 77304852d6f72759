#pragma once

#include <concepts>
#include <string>
#include <string_view>

// Every loop model is a plain value type that satisfies DataModelValueType:
//
//   struct StateModel {
//     static constexpr std::string_view typeName = "StateModel";  // loop thread "StateModel Thread"
//     bool focusOnChat = true;                                     // default construction = initial value
//     bool streamPaused = false;
//     std::string stateDescription() const { return ...; }         // one-line state for the loop log
//     bool operator==(const StateModel&) const = default;
//   };
//
// A type that cannot carry these members (such as int) specialises DataModelTraits instead.
namespace orvanta {

// Empty for types that are not models, so that DataModelValueType rejects them.
template <typename T>
struct DataModelTraits {};

template <typename T>
requires requires(const T& value) {
  { T::typeName } -> std::convertible_to<std::string_view>;
  { value.stateDescription() } -> std::convertible_to<std::string>;
}
struct DataModelTraits<T> {
  static constexpr std::string_view typeName() { return T::typeName; }
  static std::string stateDescription(const T& value) { return value.stateDescription(); }
};

template <>
struct DataModelTraits<int> {
  static constexpr std::string_view typeName() { return "Int"; }
  static std::string stateDescription(int value) { return std::to_string(value); }
};

template <typename T>
concept DataModelValueType = std::default_initializable<T> && std::copy_constructible<T> &&
    std::equality_comparable<T> && requires(const T& value) {
  { DataModelTraits<T>::typeName() } -> std::convertible_to<std::string_view>;
  { DataModelTraits<T>::stateDescription(value) } -> std::convertible_to<std::string>;
};

// The model type's name without any namespace, e.g. "StateModel".
template <DataModelValueType T>
constexpr std::string_view modelTypeName() {
  return DataModelTraits<T>::typeName();
}

template <DataModelValueType T>
std::string stateDescription(const T& value) {
  return DataModelTraits<T>::stateDescription(value);
}

}  // namespace orvanta
