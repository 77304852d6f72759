// Feeds arbitrary bytes to the branding cache's document reader: it must refuse or accept without crashing,
// and whatever it accepts must write back to a document that reads as the same theme.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/framework/models/branding_theme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto theme = orvanta::BrandingTheme::fromJson(text);
  if (!theme)
    return 0;
  auto written = theme->toJson();
  if (!written)
    std::abort();
  auto again = orvanta::BrandingTheme::fromJson(*written);
  if (!again || !(*again == *theme))
    std::abort();
  return 0;
}
