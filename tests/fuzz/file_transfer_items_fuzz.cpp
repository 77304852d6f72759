// Feeds arbitrary bytes as the "files" channel's shared-data map and as a list of file entries: ordering and
// decoding must never crash, a decoded list must survive encoding and decoding again unchanged, and every
// decoded entry must turn into a record with a well-formed match key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/filetransfer/file_item_factory.h"
#include "client/filetransfer/events/file_transfer_item.h"
#include "client/filetransfer/events/server_file_list.h"

namespace {

void checkDecoded(const std::vector<orvanta::FileTransferItem>& items) {
  nlohmann::json encoded = nlohmann::json::array();
  for (const auto& item : items)
    encoded.push_back(item.toJSON());
  auto again = orvanta::decodeFileTransferItems(encoded);
  if (again.error || again.items != items)
    std::abort();
  for (const auto& item : items) {
    auto file = orvanta::FileItemFactory::fromTransferItem(item, std::nullopt, std::nullopt, "User");
    const auto key = file.matchKey();
    // name, then "YYYY-MM-DD hh:mm:ss +0000" at least.
    if (key.size() < file.name.size() + 25 || key.compare(0, file.name.size(), file.name) != 0 ||
        key.compare(key.size() - 6, 6, " +0000") != 0)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto direct = orvanta::decodeFileTransferItems(text);
  if (!direct.error)
    checkDecoded(direct.items);

  auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded())
    return 0;
  auto ordered = orvanta::ServerFileList::ordered(json);
  if (json.is_object() && ordered.size() != json.size())
    std::abort();
  auto result = orvanta::decodeFileTransferItems(nlohmann::json(ordered));
  if (!result.error) {
    for (std::size_t i = 1; i < result.items.size(); ++i) {
      if (result.items[i - 1].timestamp < result.items[i].timestamp)
        std::abort();
    }
    checkDecoded(result.items);
  }
  return 0;
}
