#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// One branding as a session's support configuration gives it: application name, brand and accent colours as
// hexadecimal texts exactly as received, and the bytes of the logo image. Every field may be absent; an empty
// text or an empty logo counts as present.
struct BrandingTheme {
  std::optional<std::string> appName;
  std::optional<std::string> brandColorHex;
  std::optional<std::string> accentColorHex;
  std::optional<std::vector<std::uint8_t>> logo;

  friend bool operator==(const BrandingTheme&, const BrandingTheme&) = default;

  bool isEmpty() const { return !appName && !brandColorHex && !accentColorHex && !logo; }

  // Compact JSON with a member for each present field ("appName", "brandColorHex", "accentColorHex", and
  // "logo" as padded standard Base64), in that order. Nothing when a text is not valid UTF-8.
  std::optional<std::string> toJson() const;

  // Reads such a document: members in any order, unknown members ignored, a missing or null member an absent
  // field. Anything else refuses the whole document: not a JSON object, a member of the wrong type, a "logo"
  // that is not strict Base64 (no line breaks or blanks).
  static std::optional<BrandingTheme> fromJson(std::string_view text);
};

}  // namespace orvanta
