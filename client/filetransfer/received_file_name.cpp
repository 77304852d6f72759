#include "client/filetransfer/received_file_name.h"

namespace orvanta {
namespace {

// The code point of the well-formed UTF-8 sequence at `at` and its length, or length 0 for a byte that starts
// none (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
char32_t decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  length = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  std::size_t extra = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    value = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    value = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    value = lead & 0x07;
    smallest = 0x10000;
  } else {
    return 0;
  }
  if (at + extra >= text.size())
    return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80)
      return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  length = extra + 1;
  return value;
}

// Characters that are not drawn but change how the rest is drawn or read: C0 and C1 controls, DEL, the
// line and paragraph separators and the format characters (the bidirectional overrides and isolates that
// turn "invoice<U+202E>fdp.sh" into "invoicehs.pdf" on screen, zero-width characters, the byte-order mark,
// invisible operators and tags).
bool isHidden(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
    return true;
  struct Range {
    char32_t first;
    char32_t last;
  };
  static constexpr Range kFormat[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
      {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  for (const auto& range : kFormat)
    if (c >= range.first && c <= range.last)
      return true;
  return false;
}

// The longest prefix of `text` (well-formed UTF-8) of at most `bytes` bytes that does not end inside a
// sequence; a sequence is at most four bytes long, so at most three are given up.
std::string cutUtf8(std::string text, std::size_t bytes) {
  if (text.size() <= bytes)
    return text;
  std::size_t end = bytes;
  while (end > 0 && bytes - end < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string ReceivedFileName::shown(std::string_view serverName) {
  std::string name;
  name.reserve(serverName.size());
  for (std::size_t at = 0; at < serverName.size();) {
    std::size_t length = 0;
    const char32_t c = decodeAt(serverName, at, length);
    if (length == 0) {
      name += '_';
      ++at;
      continue;
    }
    if (isHidden(c))
      name += '_';
    else
      name.append(serverName.substr(at, length));
    at += length;
  }
  return name;
}

std::string ReceivedFileName::plain(std::string_view serverName) {
  std::string name = shown(serverName);
  for (char& c : name)
    if (c == '/')
      c = '_';
  if (name.empty() || name == "." || name == "..")
    return "download";
  return cutUtf8(std::move(name), kMaxBytes);
}

std::string ReceivedFileName::candidate(const std::string& plainName, unsigned n) {
  if (n == 0)
    return plainName;
  // A leading dot starts a hidden name, not an extension.
  const auto dot = plainName.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  std::string base = hasExtension ? plainName.substr(0, dot) : plainName;
  const std::string extension = hasExtension ? plainName.substr(dot + 1) : std::string();
  const std::string suffix = " " + std::to_string(n) + "." + extension;
  if (base.size() + suffix.size() > kMaxBytes)
    base = cutUtf8(std::move(base), suffix.size() >= kMaxBytes ? 0 : kMaxBytes - suffix.size());
  return cutUtf8(base + suffix, kMaxBytes);
}

}  // namespace orvanta
