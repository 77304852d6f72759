// The installed-files list the removal program reads as root, any text. Every entry it accepts must stay
// below the prefix: relative, with no empty, "." or ".." part.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "agent/remover/tarsel_removal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto entries = tarsel::parseInstalledFiles(text);
  if (!entries)
    return 0;
  for (const auto& entry : *entries) {
    if (entry.empty() || entry.is_absolute() || entry.lexically_normal() != entry)
      std::abort();
    for (const auto& part : entry)
      if (part.empty() || part == "." || part == "..")
        std::abort();
  }
  return 0;
}
