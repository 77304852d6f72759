#include "base/base64.h"

#include <array>

namespace orvanta {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table)
    entry = -1;
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr std::array<int8_t, 256> kDecodeTable = makeDecodeTable();

std::string encode(const uint8_t* data, size_t size) {
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    text += kAlphabet[(group >> 18) & 0x3f];
    text += kAlphabet[(group >> 12) & 0x3f];
    text += kAlphabet[(group >> 6) & 0x3f];
    text += kAlphabet[group & 0x3f];
  }
  if (size - i == 1) {
    uint32_t group = uint32_t{data[i]} << 16;
    text += kAlphabet[(group >> 18) & 0x3f];
    text += kAlphabet[(group >> 12) & 0x3f];
    text += "==";
  } else if (size - i == 2) {
    uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    text += kAlphabet[(group >> 18) & 0x3f];
    text += kAlphabet[(group >> 12) & 0x3f];
    text += kAlphabet[(group >> 6) & 0x3f];
    text += '=';
  }
  return text;
}

}  // namespace

std::string base64Encode(const std::vector<uint8_t>& bytes) {
  return encode(bytes.data(), bytes.size());
}

std::string base64Encode(std::string_view bytes) {
  return encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0)
    return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    size_t padding = 0;
    if (last) {
      if (text[i + 3] == '=')
        padding = text[i + 2] == '=' ? 2 : 1;
    }
    uint32_t group = 0;
    for (size_t j = 0; j < 4; ++j) {
      uint32_t value = 0;
      if (j >= 4 - padding) {
        value = 0;
      } else {
        int8_t decoded = kDecodeTable[static_cast<uint8_t>(text[i + j])];
        if (decoded < 0)
          return std::nullopt;
        value = static_cast<uint32_t>(decoded);
      }
      group = (group << 6) | value;
    }
    // Bits below the last encoded byte must be zero, or two different texts would decode to the same bytes.
    if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0))
      return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    if (padding < 2)
      bytes.push_back(static_cast<uint8_t>(group >> 8));
    if (padding < 1)
      bytes.push_back(static_cast<uint8_t>(group));
  }
  return bytes;
}

}  // namespace orvanta
