#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvanta {

// How a value kept in storage turns into JSON and back. Conversions are strict, as a typed JSON decoder is: a
// stored 1 is not a Bool, a stored -1 or 7.5 is not a UInt32, a text is not a number. Records (for example
// the badge records of the file and chat lists) take part through their nlohmann `to_json`/`from_json`
// functions.
template <typename T, typename Enable = void>
struct StorageValueCoding {
  static std::optional<nlohmann::json> toJSON(const T& value) {
    try {
      return nlohmann::json(value);
    } catch (const nlohmann::json::exception&) {
      return std::nullopt;
    }
  }
  static std::optional<T> fromJSON(const nlohmann::json& json) {
    try {
      return json.get<T>();
    } catch (const nlohmann::json::exception&) {
      return std::nullopt;
    }
  }
};

template <>
struct StorageValueCoding<bool> {
  static std::optional<nlohmann::json> toJSON(bool value) { return nlohmann::json(value); }
  static std::optional<bool> fromJSON(const nlohmann::json& json) {
    if (!json.is_boolean())
      return std::nullopt;
    return json.get<bool>();
  }
};

template <>
struct StorageValueCoding<std::string> {
  static std::optional<nlohmann::json> toJSON(const std::string& value) { return nlohmann::json(value); }
  static std::optional<std::string> fromJSON(const nlohmann::json& json) {
    if (!json.is_string())
      return std::nullopt;
    return json.get<std::string>();
  }
};

template <typename T>
struct StorageValueCoding<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::optional<nlohmann::json> toJSON(T value) {
    // JSON has no form for infinities and NaN.
    if (!std::isfinite(value))
      return std::nullopt;
    return nlohmann::json(value);
  }
  static std::optional<T> fromJSON(const nlohmann::json& json) {
    if (!json.is_number())
      return std::nullopt;
    return json.get<T>();
  }
};

template <typename T>
struct StorageValueCoding<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::optional<nlohmann::json> toJSON(T value) { return nlohmann::json(value); }
  static std::optional<T> fromJSON(const nlohmann::json& json) {
    if (json.is_number_unsigned()) {
      auto value = json.get<uint64_t>();
      if (value > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        return std::nullopt;
      return static_cast<T>(value);
    }
    if (json.is_number_integer()) {
      auto value = json.get<int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (value < 0 || static_cast<uint64_t>(value) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
          return std::nullopt;
      } else {
        if (value < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            value > static_cast<int64_t>(std::numeric_limits<T>::max()))
          return std::nullopt;
      }
      return static_cast<T>(value);
    }
    return std::nullopt;
  }
};

template <typename T>
struct StorageValueCoding<std::vector<T>> {
  static std::optional<nlohmann::json> toJSON(const std::vector<T>& values) {
    auto array = nlohmann::json::array();
    for (const auto& value : values) {
      auto element = StorageValueCoding<T>::toJSON(value);
      if (!element)
        return std::nullopt;
      array.push_back(std::move(*element));
    }
    return array;
  }
  static std::optional<std::vector<T>> fromJSON(const nlohmann::json& json) {
    if (!json.is_array())
      return std::nullopt;
    std::vector<T> values;
    values.reserve(json.size());
    for (const auto& element : json) {
      auto value = StorageValueCoding<T>::fromJSON(element);
      if (!value)
        return std::nullopt;
      values.push_back(std::move(*value));
    }
    return values;
  }
};

// The compact JSON text of a JSON value, or nothing when it has no JSON text (a non-finite number, a text
// that is not UTF-8).
std::optional<std::string> storageJSONText(const nlohmann::json& json);

// The JSON text (a bare fragment such as true, 7, "text" or [...]) a session value is kept as.
template <typename T>
std::optional<std::string> encodeStorageValue(const T& value) {
  auto json = StorageValueCoding<T>::toJSON(value);
  if (!json)
    return std::nullopt;
  return storageJSONText(*json);
}

// Parses a whole JSON text, fragments included; nothing when the bytes are not exactly one JSON value.
std::optional<nlohmann::json> parseStorageJSON(std::string_view text);

template <typename T>
std::optional<T> decodeStorageValue(std::string_view text) {
  auto json = parseStorageJSON(text);
  if (!json)
    return std::nullopt;
  return StorageValueCoding<T>::fromJSON(*json);
}

}  // namespace orvanta
