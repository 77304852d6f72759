#include "agent/service/ov_util_network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "base/file_io.h"

namespace tarsel::OVUtil {

namespace {

struct IfaddrsFree {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

template <typename Use>
auto withSystemList(Use use) -> decltype(use(static_cast<const ifaddrs*>(nullptr))) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return use(nullptr);
  std::unique_ptr<ifaddrs, IfaddrsFree> owned(list);
  return use(list);
}

}  // namespace

std::vector<std::string> activeInterfaceAddresses(const ifaddrs* list) {
  std::vector<std::string> addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr)
      continue;
    const unsigned flags = entry->ifa_flags;
    if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0)
      continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6)
      continue;
    const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    char host[NI_MAXHOST] = {};
    if (getnameinfo(entry->ifa_addr, length, host, sizeof(host), nullptr, 0, NI_NUMERICHOST) == 0)
      addresses.emplace_back(host);
  }
  return addresses;
}

std::vector<std::string> activeInterfaceAddresses() {
  return withSystemList([](const ifaddrs* list) { return activeInterfaceAddresses(list); });
}

std::string joinIpAddresses(const std::vector<std::string>& addresses) {
  std::string joined;
  for (const auto& address : addresses) {
    if (address.find("::") != std::string::npos)
      continue;
    if (!joined.empty())
      joined += ',';
    joined += address;
  }
  return joined;
}

std::string ipAddresses() {
  return joinIpAddresses(activeInterfaceAddresses());
}

std::optional<std::string> macAddress(const ifaddrs* list, std::string_view interfaceName) {
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || entry->ifa_name == nullptr ||
        interfaceName != entry->ifa_name)
      continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (link->sll_halen != 6)
      return std::nullopt;
    char text[18] = {};
    std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", link->sll_addr[0], link->sll_addr[1],
                  link->sll_addr[2], link->sll_addr[3], link->sll_addr[4], link->sll_addr[5]);
    return std::string(text);
  }
  return std::nullopt;
}

std::optional<std::string> macAddress(std::string_view interfaceName,
                                      const std::function<void(std::string_view)>& standardOutput) {
  const std::string name(interfaceName);
  if (name.empty() || name.size() >= IF_NAMESIZE || if_nametoindex(name.c_str()) == 0) {
    const std::string line = "Error: could not find index for bsd name " + name;
    if (standardOutput) {
      standardOutput(line);
    } else {
      std::fputs((line + "\n").c_str(), stdout);
      std::fflush(stdout);
    }
    return std::nullopt;
  }
  return withSystemList([&](const ifaddrs* list) { return macAddress(list, name); });
}

std::optional<std::string> defaultRouteInterface(std::string_view procNetRoute) {
  std::istringstream lines{std::string(procNetRoute)};
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name;
    std::string destination;
    std::string gateway;
    std::string flags;
    std::string refCount;
    std::string use;
    std::string metric;
    std::string mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
      continue;
    // RTF_UP is 0x1; the default route has destination and mask 0.
    unsigned long flagBits = 0;
    try {
      flagBits = std::stoul(flags, nullptr, 16);
    } catch (...) {
      continue;
    }
    if (destination == "00000000" && mask == "00000000" && (flagBits & 0x1) != 0)
      return name;
  }
  return std::nullopt;
}

std::optional<std::string> primaryInterfaceName(const ifaddrs* list, std::string_view procNetRoute) {
  if (auto name = defaultRouteInterface(procNetRoute))
    return name;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr || (entry->ifa_flags & IFF_UP) == 0 ||
        (entry->ifa_flags & IFF_LOOPBACK) != 0)
      continue;
    return std::string(entry->ifa_name);
  }
  return std::nullopt;
}

std::optional<std::string> primaryInterfaceName() {
  std::string route;
  const int fd = ::open("/proc/net/route", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    orvanta::file_io::readToEnd(fd, route, 1 << 20);
    ::close(fd);
  }
  return withSystemList([&](const ifaddrs* list) { return primaryInterfaceName(list, route); });
}

}  // namespace tarsel::OVUtil
