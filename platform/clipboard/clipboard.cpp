#include "platform/clipboard/clipboard.h"

namespace platform {

std::string validUtf8(const std::string& bytes) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string text;
  text.reserve(bytes.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto continuation = [&](std::size_t i) { return i < bytes.size() && (byte(i) & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = continuation(i + 1) ? 2 : 0;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      // No overlong forms (E0 needs A0..BF) and no surrogates (ED needs 80..9F).
      const bool second = i + 1 < bytes.size() && (lead == 0xE0   ? byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF
                                                   : lead == 0xED ? byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F
                                                                  : continuation(i + 1));
      length = second && continuation(i + 2) ? 3 : 0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      // No overlong forms (F0 needs 90..BF) and nothing above U+10FFFF (F4 needs 80..8F).
      const bool second = i + 1 < bytes.size() && (lead == 0xF0   ? byte(i + 1) >= 0x90 && byte(i + 1) <= 0xBF
                                                   : lead == 0xF4 ? byte(i + 1) >= 0x80 && byte(i + 1) <= 0x8F
                                                                  : continuation(i + 1));
      length = second && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    if (length == 0) {
      text += kReplacement;
      ++i;
    } else {
      text.append(bytes, i, length);
      i += length;
    }
  }
  return text;
}

}  // namespace platform
