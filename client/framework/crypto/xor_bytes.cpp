#include "client/framework/crypto/xor_bytes.h"

namespace orvanta {

std::vector<uint8_t> xorBytes(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
  const auto& longer = first.size() >= second.size() ? first : second;
  const auto& shorter = first.size() >= second.size() ? second : first;
  std::vector<uint8_t> result = longer;
  for (size_t i = 0; i < shorter.size(); ++i)
    result[i] ^= shorter[i];
  return result;
}

}  // namespace orvanta
