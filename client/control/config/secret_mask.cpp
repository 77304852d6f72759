#include "client/control/config/secret_mask.h"

#include <cstddef>
#include <vector>

namespace orvanta {

namespace {

constexpr std::size_t kShownCharacters = 2;
constexpr std::size_t kShortestShownValue = 5;

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string maskSecret(std::string_view secret) {
  // Offsets where each character starts; a stray continuation byte counts as a character of its own.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < secret.size(); ++i) {
    if (!isContinuationByte(secret[i]) || starts.empty() || i - starts.back() >= 4)
      starts.push_back(i);
  }
  std::string tail;
  if (starts.size() >= kShortestShownValue)
    tail = std::string(secret.substr(starts[starts.size() - kShownCharacters]));
  return "\u2026" + tail + " (" + std::to_string(starts.size()) + ")";
}

}  // namespace orvanta
