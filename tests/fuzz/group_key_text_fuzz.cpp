// The group key as the configuration file holds it (any bytes, also no UTF-8): trimming keeps a sub-range of
// the text, is idempotent, and the bullet count never exceeds the byte count.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "agent/ui/panes/pane_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string trimmed = tarsel::trimmedText(text);
  if (text.find(trimmed) == std::string_view::npos)
    std::abort();
  if (tarsel::trimmedText(trimmed) != trimmed)
    std::abort();
  const int count = tarsel::characterCount(trimmed);
  if (count < 0 || static_cast<std::size_t>(count) > trimmed.size())
    std::abort();
  return 0;
}
