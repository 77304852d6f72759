#include "recorder/records/file_form.h"

#include <cmath>

namespace kestrix {

const nlohmann::json* FileFormReader::field(std::string_view key) {
  auto found = object_.find(key);
  if (found == object_.end())
    return nullptr;
  return &*found;
}

void FileFormReader::fail(std::string_view key, std::string_view problem) {
  if (error_.empty())
    error_ = std::string("field \"") + std::string(key) + "\" " + std::string(problem);
}

int64_t FileFormReader::integer(std::string_view key) {
  const auto* value = field(key);
  if (value == nullptr) {
    fail(key, "is missing");
    return 0;
  }
  if (value->is_number_integer() && !value->is_number_unsigned())
    return value->get<int64_t>();
  if (value->is_number_unsigned()) {
    auto number = value->get<uint64_t>();
    if (number <= static_cast<uint64_t>(INT64_MAX))
      return static_cast<int64_t>(number);
  } else if (value->is_number_float()) {
    // A number written as 12.0 still names a whole value; 12.5 does not.
    double number = value->get<double>();
    if (std::isfinite(number) && std::trunc(number) == number && number >= -9.2e18 && number <= 9.2e18)
      return static_cast<int64_t>(number);
  }
  fail(key, "is not a 64-bit integer");
  return 0;
}

std::string FileFormReader::text(std::string_view key) {
  const auto* value = field(key);
  if (value == nullptr) {
    fail(key, "is missing");
    return {};
  }
  if (!value->is_string()) {
    fail(key, "is not a text");
    return {};
  }
  return value->get<std::string>();
}

bool FileFormReader::boolean(std::string_view key) {
  const auto* value = field(key);
  if (value == nullptr) {
    fail(key, "is missing");
    return false;
  }
  if (!value->is_boolean()) {
    fail(key, "is not a Boolean");
    return false;
  }
  return value->get<bool>();
}

std::optional<std::string> FileFormReader::optionalText(std::string_view key) {
  const auto* value = field(key);
  if (value == nullptr || value->is_null())
    return std::nullopt;
  if (!value->is_string()) {
    fail(key, "is not a text");
    return std::nullopt;
  }
  return value->get<std::string>();
}

void putOptional(nlohmann::json& object, const char* key, const std::optional<std::string>& value) {
  if (value)
    object[key] = *value;
}

}  // namespace kestrix
