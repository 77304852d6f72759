#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// What a monitor's EDID block says about the monitor itself, enough to recognise the same monitor again.
struct EdidIdentity {
  std::string manufacturer;     // three-letter PNP id, "DEL"
  uint16_t manufacturerId = 0;  // the same as the EDID stores it (big-endian packed letters)
  uint16_t productCode = 0;
  uint32_t serialNumber = 0;
  std::string monitorName;  // from the display-name descriptor, empty when there is none
  std::string serialText;   // from the serial-number descriptor, empty when there is none

  // "DEL-41a2-12345678" plus "-<serial text>" when the monitor gives one: stable for one physical monitor.
  std::string key() const;

  bool operator==(const EdidIdentity&) const = default;
};

// Reads the identity from the first 128-byte block. Gives nothing for a short block, a wrong header or a bad
// checksum: the bytes come from the monitor and are not trusted.
std::optional<EdidIdentity> parseEdid(std::span<const uint8_t> bytes);

}  // namespace platform
