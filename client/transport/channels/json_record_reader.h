#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvanta {

// Reads the members of one JSON object strictly, as the channels' wire records need: a required member must
// be present and of its exact type, an optional member may be absent or null. The first failure is kept as
// the error's description; later reads then do nothing.
class JsonRecordReader final {
 public:
  using Json = nlohmann::json;

  explicit JsonRecordReader(const Json& object) : object_(object) {
    if (!object_.is_object())
      fail("typeMismatch: expected a dictionary but found " + std::string(object_.type_name()));
  }

  bool ok() const { return !error_; }
  const std::optional<std::string>& error() const { return error_; }

  std::string string(std::string_view key) {
    return required<std::string>(key, &Json::is_string, "a string");
  }
  bool boolean(std::string_view key) { return required<bool>(key, &Json::is_boolean, "a boolean"); }
  // A whole number that fits a signed 64-bit integer; a fraction fails.
  int64_t integer(std::string_view key) {
    const Json* value = member(key);
    if (!value)
      return 0;
    if (value->is_number_integer() &&
        (value->is_number_unsigned() ? value->get<uint64_t>() <= uint64_t(INT64_MAX) : true))
      return value->get<int64_t>();
    mismatch(key, "a 64-bit integer", *value);
    return 0;
  }
  // Any JSON number.
  double number(std::string_view key) { return required<double>(key, &Json::is_number, "a number"); }

  std::optional<std::string> optionalString(std::string_view key) {
    if (!ok())
      return std::nullopt;
    auto found = object_.find(key);
    if (found == object_.end() || found->is_null())
      return std::nullopt;
    if (!found->is_string()) {
      mismatch(key, "a string", *found);
      return std::nullopt;
    }
    return found->get<std::string>();
  }

 private:
  const Json* member(std::string_view key) {
    if (!ok())
      return nullptr;
    auto found = object_.find(key);
    if (found == object_.end()) {
      fail("keyNotFound: no value associated with key \"" + std::string(key) + "\"");
      return nullptr;
    }
    return &*found;
  }

  template <typename T>
  T required(std::string_view key, bool (Json::*test)() const noexcept, const char* expected) {
    const Json* value = member(key);
    if (!value)
      return T{};
    if (!((*value).*test)()) {
      mismatch(key, expected, *value);
      return T{};
    }
    return value->get<T>();
  }

  void mismatch(std::string_view key, const char* expected, const Json& found) {
    fail("typeMismatch: expected " + std::string(expected) + " for key \"" + std::string(key) +
         "\" but found " + std::string(found.type_name()));
  }

  void fail(std::string text) {
    if (!error_)
      error_ = std::move(text);
  }

  const Json& object_;
  std::optional<std::string> error_;
};

}  // namespace orvanta
