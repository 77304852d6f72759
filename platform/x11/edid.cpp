#include "platform/x11/edid.h"

#include <array>
#include <cstdio>

namespace platform {

namespace {

constexpr std::array<uint8_t, 8> kHeader{0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
constexpr size_t kBlockSize = 128;

// Descriptor text: up to 13 bytes, ended by a line feed, padded with spaces. Anything unprintable is dropped
// so the text is safe to log and to use as a key.
std::string descriptorText(std::span<const uint8_t> descriptor) {
  std::string text;
  for (size_t i = 5; i < 18; ++i) {
    uint8_t c = descriptor[i];
    if (c == 0x0a)
      break;
    if (c >= 0x20 && c < 0x7f)
      text.push_back(static_cast<char>(c));
  }
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

}  // namespace

std::string EdidIdentity::key() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s-%04x-%08x", manufacturer.c_str(), productCode, serialNumber);
  std::string result(buffer);
  if (!serialText.empty())
    result += "-" + serialText;
  return result;
}

std::optional<EdidIdentity> parseEdid(std::span<const uint8_t> bytes) {
  if (bytes.size() < kBlockSize)
    return std::nullopt;
  for (size_t i = 0; i < kHeader.size(); ++i) {
    if (bytes[i] != kHeader[i])
      return std::nullopt;
  }
  uint8_t sum = 0;
  for (size_t i = 0; i < kBlockSize; ++i)
    sum = static_cast<uint8_t>(sum + bytes[i]);
  if (sum != 0)
    return std::nullopt;

  EdidIdentity identity;
  // Manufacturer: three 5-bit letters, big-endian, 1 = 'A'.
  uint16_t packed = static_cast<uint16_t>((bytes[8] << 8) | bytes[9]);
  identity.manufacturerId = packed;
  for (int shift : {10, 5, 0}) {
    int letter = (packed >> shift) & 0x1f;
    if (letter < 1 || letter > 26)
      return std::nullopt;
    identity.manufacturer.push_back(static_cast<char>('A' + letter - 1));
  }
  identity.productCode = static_cast<uint16_t>(bytes[10] | (bytes[11] << 8));
  identity.serialNumber = static_cast<uint32_t>(bytes[12]) | (static_cast<uint32_t>(bytes[13]) << 8) |
                          (static_cast<uint32_t>(bytes[14]) << 16) | (static_cast<uint32_t>(bytes[15]) << 24);

  // Four 18-byte descriptors from offset 54; display descriptors start with three zero bytes.
  for (size_t offset = 54; offset + 18 <= 126; offset += 18) {
    auto descriptor = bytes.subspan(offset, 18);
    if (descriptor[0] != 0 || descriptor[1] != 0 || descriptor[2] != 0)
      continue;
    if (descriptor[3] == 0xfc)
      identity.monitorName = descriptorText(descriptor);
    else if (descriptor[3] == 0xff)
      identity.serialText = descriptorText(descriptor);
  }
  return identity;
}

}  // namespace platform
