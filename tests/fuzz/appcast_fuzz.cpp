// Feeds arbitrary bytes to the update feed reader: it must refuse or accept without crashing, and every item it
// accepts must carry an archive address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/update/appcast_parser.h"
#include "platform/update/version_comparator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto appcast = platform::update::parseAppcast(text);
  if (!appcast) {
    if (appcast.error().message.empty())
      std::abort();
    return 0;
  }
  for (const auto& item : appcast->items) {
    if (item.archiveUrl.empty())
      std::abort();
    // The order of versions must be antisymmetric whatever the feed says.
    const int forward = platform::update::compareVersions(item.buildVersion, item.displayVersion);
    const int backward = platform::update::compareVersions(item.displayVersion, item.buildVersion);
    if (forward != -backward)
      std::abort();
  }
  return 0;
}
