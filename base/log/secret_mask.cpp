#include "base/log/secret_mask.h"

#include <cstddef>
#include <optional>

namespace platform {

namespace {

constexpr std::size_t kShortestWithEnding = 8;
constexpr std::size_t kShownCharacters = 2;

std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80)
    return 1;
  if (lead >= 0xc2 && lead <= 0xdf)
    return 2;
  if ((lead & 0xf0) == 0xe0)
    return 3;
  if (lead >= 0xf0 && lead <= 0xf4)
    return 4;
  return 0;
}

// The number of characters when `text` is UTF-8 (lead and continuation bytes in place).
std::optional<std::size_t> utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
    if (length == 0 || i + length > text.size())
      return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80)
        return std::nullopt;
    }
    i += length;
  }
  return count;
}

bool isPlainPrintable(char c) {
  return c > ' ' && c < 0x7f;
}

}  // namespace

std::string maskSecret(std::string_view secret) {
  const auto characters = utf8Length(secret);
  const std::size_t length = characters.value_or(secret.size());
  std::string ending;
  if (characters && length >= kShortestWithEnding) {
    auto last = secret.substr(secret.size() - kShownCharacters);
    if (isPlainPrintable(last[0]) && isPlainPrintable(last[1]))
      ending = last;
  }
  return "\u2026" + ending + " (" + std::to_string(length) + ")";
}

}  // namespace platform
