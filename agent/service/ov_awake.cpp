#include "agent/service/ov_awake.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/hex.h"

namespace tarsel::OVAwake {
namespace {

std::string errorText(int number) {
  return std::strerror(number);
}

class Socket final {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)) {}
  ~Socket() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::optional<in_addr> ipv4(const std::string& text) {
  in_addr address{};
  if (::inet_pton(AF_INET, text.c_str(), &address) != 1)
    return std::nullopt;
  return address;
}

}  // namespace

std::optional<MacAddress> parseMac(std::string_view text) {
  MacAddress mac{};
  std::size_t group = 0;
  std::size_t at = 0;
  while (true) {
    int value = 0;
    int digits = 0;
    while (at < text.size() && text[at] != ':') {
      const int digit = orvanta::hexDigitValue(text[at]);
      if (digit < 0 || digits == 2)
        return std::nullopt;
      value = value * 16 + digit;
      ++digits;
      ++at;
    }
    if (digits == 0 || group == mac.size())
      return std::nullopt;
    mac[group++] = static_cast<uint8_t>(value);
    if (at == text.size())
      break;
    ++at;  // the ":"
  }
  if (group != mac.size())
    return std::nullopt;
  return mac;
}

std::vector<uint8_t> createMagicPacket(const MacAddress& mac) {
  std::vector<uint8_t> packet(6, 0xFF);
  packet.reserve(6 + 16 * mac.size());
  for (int i = 0; i < 16; ++i)
    packet.insert(packet.end(), mac.begin(), mac.end());
  return packet;
}

std::optional<WakeError> wake(const Device& device) {
  sockaddr_in destination{};
  destination.sin_family = AF_INET;
  destination.sin_port = htons(device.Port);
  destination.sin_addr.s_addr = ::inet_addr(device.BroadcastAddr.c_str());
  Socket socket;
  if (socket.fd() < 0)
    return WakeError{WakeErrorKind::SocketSetupFailed, errorText(errno)};
  const auto packet = createMagicPacket(device.MAC);
  const int on = 1;
  if (::setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0)
    return WakeError{WakeErrorKind::SetSocketOptionsFailed, errorText(errno)};
  const auto sent = ::sendto(socket.fd(), packet.data(), packet.size(), 0,
                             reinterpret_cast<const sockaddr*>(&destination), sizeof(destination));
  if (sent != static_cast<ssize_t>(packet.size()))
    return WakeError{WakeErrorKind::SendMagicPacketFailed, errorText(errno)};
  return std::nullopt;
}

std::optional<std::string> sendDatagram(const std::string& host, uint16_t port, std::string_view message) {
  auto address = ipv4(host);
  if (!address)
    return "no IPv4 address: " + host;
  sockaddr_in destination{};
  destination.sin_family = AF_INET;
  destination.sin_port = htons(port);
  destination.sin_addr = *address;
  Socket socket;
  if (socket.fd() < 0)
    return errorText(errno);
  const auto sent = ::sendto(socket.fd(), message.data(), message.size(), 0,
                             reinterpret_cast<const sockaddr*>(&destination), sizeof(destination));
  if (sent != static_cast<ssize_t>(message.size()))
    return errorText(errno);
  return std::nullopt;
}

bool inLocalSubnet(const std::string& address) {
  auto target = ipv4(address);
  if (!target)
    return false;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0)
    return false;
  bool found = false;
  for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    if (!entry->ifa_addr || !entry->ifa_netmask || entry->ifa_addr->sa_family != AF_INET ||
        !(entry->ifa_flags & IFF_UP))
      continue;
    const auto own = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
    const auto mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
    found = (own & mask) == (target->s_addr & mask);
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace tarsel::OVAwake
