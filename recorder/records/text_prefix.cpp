#include "recorder/records/text_prefix.h"

namespace kestrix {

std::string prefixCharacters(std::string_view text, std::size_t count) {
  std::size_t position = 0;
  std::size_t characters = 0;
  while (position < text.size() && characters < count) {
    auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
      length = 4;
    else if (lead >= 0xE0)
      length = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC2)
      length = 2;
    // Only continuation bytes may follow the lead byte; otherwise the lead byte stands alone.
    if (position + length > text.size())
      length = 1;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[position + i]) & 0xC0) != 0x80) {
        length = 1;
        break;
      }
    }
    position += length;
    ++characters;
  }
  return std::string(text.substr(0, position));
}

}  // namespace kestrix
