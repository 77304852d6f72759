#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace orvanta::test {

// `bytes` random bytes as lower-case hexadecimal (session ids, key pieces of a test run).
inline std::string randomHex(std::size_t bytes) {
  static std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto value = device();
    text += digits[value & 15];
    text += digits[(value >> 4) & 15];
  }
  return text;
}

}  // namespace orvanta::test
