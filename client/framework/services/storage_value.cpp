#include "client/framework/services/storage_value.h"

#include "base/bounded_json.h"

namespace orvanta {

namespace {

bool hasNonFiniteNumber(const nlohmann::json& json) {
  if (json.is_number_float())
    return !std::isfinite(json.get<double>());
  if (json.is_structured()) {
    for (const auto& element : json) {
      if (hasNonFiniteNumber(element))
        return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> storageJSONText(const nlohmann::json& json) {
  // nlohmann would write a non-finite number as null, which would read back as another value.
  if (hasNonFiniteNumber(json))
    return std::nullopt;
  try {
    return json.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<nlohmann::json> parseStorageJSON(std::string_view text) {
  auto json = parseBoundedJSON(text);
  if (json.is_discarded())
    return std::nullopt;
  return json;
}

}  // namespace orvanta
