// Feeds arbitrary files to the reader of the agent's configuration ("Config.plist"); what it accepts must
// survive a write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "agent/service/config_plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto config = tarsel::config_plist::read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!config)
    return 0;
  auto again = tarsel::config_plist::read(tarsel::config_plist::writeBinary(*config));
  if (!again || *again != *config)
    std::abort();
  return 0;
}
