#include "client/filetransfer/received_file_name.h"

namespace orvanta {
namespace {

// The longest prefix of `text` of at most `bytes` bytes that does not end inside a UTF-8 sequence.
std::string cutUtf8(std::string text, std::size_t bytes) {
  if (text.size() <= bytes)
    return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string ReceivedFileName::plain(std::string_view serverName) {
  std::string name;
  name.reserve(serverName.size());
  for (char c : serverName) {
    const auto byte = static_cast<unsigned char>(c);
    name += (c == '/' || byte < 0x20 || byte == 0x7F) ? '_' : c;
  }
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
