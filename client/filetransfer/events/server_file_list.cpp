#include "client/filetransfer/events/server_file_list.h"

#include <algorithm>
#include <limits>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

std::optional<std::int64_t> timestampOf(const nlohmann::json& entry) {
  if (!entry.is_object())
    return std::nullopt;
  auto found = entry.find("ts");
  if (found == entry.end() || !found->is_number_integer())
    return std::nullopt;
  if (found->is_number_unsigned()) {
    auto value = found->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  return found->get<std::int64_t>();
}

}  // namespace

std::vector<nlohmann::json> ServerFileList::ordered(const nlohmann::json& map) {
  std::vector<std::pair<std::optional<std::int64_t>, nlohmann::json>> keyed;
  if (map.is_object()) {
    for (const auto& [key, entry] : map.items())
      keyed.emplace_back(timestampOf(entry), entry);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (!a.first || !b.first)
      return a.first.has_value() && !b.first.has_value();
    return *a.first > *b.first;
  });
  std::vector<nlohmann::json> result;
  result.reserve(keyed.size());
  for (auto& [ts, entry] : keyed)
    result.push_back(std::move(entry));
  return result;
}

std::optional<std::vector<FileTransferItem>> ServerFileList::decode(
    const std::vector<nlohmann::json>& entries) {
  auto result = decodeFileTransferItems(nlohmann::json(entries));
  if (result.error) {
    Logging::shared().logger().error("File Channel", "Error decoding server message: " + *result.error);
    return std::nullopt;
  }
  return std::move(result.items);
}

}  // namespace orvanta
