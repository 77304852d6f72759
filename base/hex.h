#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvanta {

// The value of one hexadecimal digit of either case, or -1 for any other character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

enum class HexCase { lower, upper };

// The digit of the low four bits of `value`.
constexpr char hexDigit(unsigned value, HexCase letters = HexCase::lower) {
  constexpr char kLower[] = "0123456789abcdef";
  constexpr char kUpper[] = "0123456789ABCDEF";
  return (letters == HexCase::lower ? kLower : kUpper)[value & 0x0f];
}

// Appends the two digits of `byte`, the high four bits first.
inline void appendHexByte(std::string& text, uint8_t byte, HexCase letters = HexCase::lower) {
  text.push_back(hexDigit(byte >> 4, letters));
  text.push_back(hexDigit(byte, letters));
}

// Two digits a byte, first byte first, no separator.
inline std::string hexEncode(std::span<const uint8_t> bytes, HexCase letters = HexCase::lower) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes)
    appendHexByte(text, byte, letters);
  return text;
}

}  // namespace orvanta
