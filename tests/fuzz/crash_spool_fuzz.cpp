// Feeds arbitrary bytes to the reader of spooled crash reports (files on disk from an earlier run): it must
// refuse or give an event that serialises, without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/crash/crash_spool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::string_view name : {"crash-1.crash", "event-1.json"}) {
    const auto event = platform::crash::decodeSpooledReport(name, text, "prod");
    if (event)
      (void)event->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}
