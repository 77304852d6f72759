#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Wake-on-LAN: the standard magic packet for a hardware address, sent as one UDP datagram with broadcast
// enabled, and the agent's own wake string sent to another agent. Blocking socket calls on the caller's
// thread; no state is shared.
namespace tarsel::OVAwake {

using MacAddress = std::array<uint8_t, 6>;

// Six groups of one or two hex digits separated by ":" ("0:1b:2C:03:44:5"); anything else is none.
std::optional<MacAddress> parseMac(std::string_view text);

// 0xFF six times, then the address sixteen times: 102 bytes.
std::vector<uint8_t> createMagicPacket(const MacAddress& mac);

struct Device {
  MacAddress MAC{};
  std::string BroadcastAddr;  // dotted IPv4; a text that is no address goes to 255.255.255.255
  uint16_t Port = 9;
};

enum class WakeErrorKind { SocketSetupFailed, SetSocketOptionsFailed, SendMagicPacketFailed };
struct WakeError {
  WakeErrorKind kind;
  std::string reason;  // the system's text for the error number
};

// Sends the magic packet; none on success. Never leaves a socket open.
std::optional<WakeError> wake(const Device& device);

// Sends `message` as one UDP datagram to host:port (IPv4); the error text on failure.
std::optional<std::string> sendDatagram(const std::string& host, uint16_t port, std::string_view message);

// Whether a dotted IPv4 address lies in the subnet of one of our interfaces that are up (loopback included).
bool inLocalSubnet(const std::string& address);

}  // namespace tarsel::OVAwake
