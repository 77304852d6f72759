#include "client/transport/join_answer.h"

#include <limits>

namespace orvanta::join_answer {

using platform::socketio::Json;

const Json* firstItem(const Json& answer) {
  if (answer.is_array() && !answer.empty())
    return &answer[0];
  return nullptr;
}

std::optional<int64_t> integerOf(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_number_integer())
    return value.get<int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (number >= -9.2e18 && number <= 9.2e18 && number == static_cast<double>(static_cast<int64_t>(number)))
      return static_cast<int64_t>(number);
  }
  return std::nullopt;
}

const Json* member(const Json* object, std::string_view key) {
  if (!object || !object->is_object())
    return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

bool successIsOne(const Json* first) {
  const Json* success = member(first, "success");
  if (!success)
    return false;
  if (success->is_boolean())
    return success->get<bool>();
  auto number = integerOf(*success);
  return number && *number == 1;
}

}  // namespace orvanta::join_answer
