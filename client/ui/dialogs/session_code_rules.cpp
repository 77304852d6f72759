#include "client/ui/dialogs/session_code_rules.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace orvanta {

namespace {

// One decoded code point and the bytes it took; a byte that starts no valid sequence is one code point of its
// own (U+FFFD).
struct Decoded {
  char32_t codePoint;
  std::size_t length;
};

Decoded decodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80)
    return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  if (at + length > text.size())
    return {0xFFFD, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80)
      return {0xFFFD, 1};
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return {0xFFFD, 1};
  return {value, length};
}

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> result;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded decoded = decodeAt(text, at);
    result.push_back(decoded.codePoint);
    at += decoded.length;
  }
  return result;
}

bool isTrimmedWhitespace(char32_t c) {
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Code points that attach to the character before them instead of starting one.
bool extendsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05BD) ||
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || (c >= 0x0900 && c <= 0x0903) ||
         (c >= 0x093A && c <= 0x094F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         c == 0x200C || c == 0x200D || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0x302A && c <= 0x302F) ||
         (c >= 0x3099 && c <= 0x309A) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
         (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isRegionalIndicator(char32_t c) {
  return c >= 0x1F1E6 && c <= 0x1F1FF;
}

std::size_t countCharacters(const std::vector<char32_t>& points, std::size_t begin, std::size_t end) {
  std::size_t count = 0;
  bool joinNext = false;
  bool openFlag = false;  // a regional indicator waiting for its pair
  for (std::size_t i = begin; i < end; ++i) {
    const char32_t c = points[i];
    if (joinNext) {
      // The character after a zero-width joiner belongs to the one before it.
      joinNext = false;
      openFlag = false;
      continue;
    }
    if (c == 0x200D && count > 0) {
      joinNext = true;
      continue;
    }
    if (extendsPrevious(c) && count > 0)
      continue;
    if (isRegionalIndicator(c)) {
      if (openFlag) {
        openFlag = false;
        continue;
      }
      openFlag = true;
      ++count;
      continue;
    }
    openFlag = false;
    ++count;
  }
  return count;
}

}  // namespace

std::string trimSessionCode(std::string_view code) {
  std::size_t begin = 0;
  std::size_t end = code.size();
  while (begin < end) {
    const Decoded decoded = decodeAt(code, begin);
    if (!isTrimmedWhitespace(decoded.codePoint))
      break;
    begin += decoded.length;
  }
  // From the back: find the start of the last code point by skipping continuation bytes.
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(code[start]) & 0xC0) == 0x80 && end - start < 4)
      --start;
    const Decoded decoded = decodeAt(code, start);
    if (start + decoded.length != end || !isTrimmedWhitespace(decoded.codePoint))
      break;
    end = start;
  }
  return std::string(code.substr(begin, end - begin));
}

std::size_t userPerceivedLength(std::string_view utf8) {
  const auto points = decode(utf8);
  return countCharacters(points, 0, points.size());
}

bool sessionCodeLengthAccepted(std::string_view code) {
  const std::size_t length = userPerceivedLength(trimSessionCode(code));
  return length == 6 || length == 9 || length == 12;
}

bool showsWrongLengthHint(std::string_view code) {
  return !code.empty() && !sessionCodeLengthAccepted(code);
}

double shakeOffset(double animatableData, double amount, double shakesPerUnit) {
  return amount * std::sin(animatableData * std::numbers::pi * shakesPerUnit);
}

}  // namespace orvanta
