#include "agent/service/ov_util_network.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace tarsel {
namespace {

// A hand-made interface list in getifaddrs' form.
class FakeInterfaces {
 public:
  FakeInterfaces& add(const char* name, unsigned flags, const char* address) {
    Entry& entry = entries_.emplace_back();
    entry.name = name;
    std::memset(&entry.storage, 0, sizeof(entry.storage));
    if (address != nullptr) {
      if (std::strchr(address, ':') != nullptr) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&entry.storage);
        in6->sin6_family = AF_INET6;
        inet_pton(AF_INET6, address, &in6->sin6_addr);
      } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&entry.storage);
        in4->sin_family = AF_INET;
        inet_pton(AF_INET, address, &in4->sin_addr);
      }
    }
    link(entry, flags, address != nullptr);
    return *this;
  }
  FakeInterfaces& addLink(const char* name, unsigned flags, std::vector<uint8_t> hardware) {
    Entry& entry = entries_.emplace_back();
    entry.name = name;
    std::memset(&entry.storage, 0, sizeof(entry.storage));
    auto* ll = reinterpret_cast<sockaddr_ll*>(&entry.storage);
    ll->sll_family = AF_PACKET;
    ll->sll_halen = static_cast<unsigned char>(hardware.size());
    if (!hardware.empty())
      std::memcpy(ll->sll_addr, hardware.data(), std::min<std::size_t>(hardware.size(), 8));
    link(entry, flags, true);
    return *this;
  }
  const ifaddrs* list() const { return entries_.empty() ? nullptr : &entries_.front().node; }

 private:
  struct Entry {
    std::string name;
    sockaddr_storage storage;
    ifaddrs node{};
  };
  void link(Entry& entry, unsigned flags, bool hasAddress) {
    entry.node = {};
    entry.node.ifa_name = entry.name.data();
    entry.node.ifa_flags = flags;
    entry.node.ifa_addr = hasAddress ? reinterpret_cast<sockaddr*>(&entry.storage) : nullptr;
    if (entries_.size() > 1)
      entries_[entries_.size() - 2].node.ifa_next = &entry.node;
  }
  std::deque<Entry> entries_;
};

constexpr unsigned kUpRunning = IFF_UP | IFF_RUNNING;

TEST(OVUtilNetworkTest, AddressesOfRunningNonLoopbackInterfacesWithoutDoubleColonOnes) {
  FakeInterfaces interfaces;
  interfaces.add("lo", kUpRunning | IFF_LOOPBACK, "127.0.0.1")
      .add("lo", kUpRunning | IFF_LOOPBACK, "::1")
      .add("eth0", kUpRunning, "192.168.1.20")
      .add("eth0", kUpRunning, "fe80::1")
      .add("eth0", kUpRunning, "2001:db8:1:2:3:4:5:6")
      .add("eth1", IFF_UP, "10.0.0.5")
      .add("eth2", kUpRunning, nullptr)
      .addLink("eth0", kUpRunning, {1, 2, 3, 4, 5, 6})
      .add("wlan0", kUpRunning, "172.16.0.9");
  EXPECT_EQ(OVUtil::activeInterfaceAddresses(interfaces.list()),
            (std::vector<std::string>{"192.168.1.20", "fe80::1", "2001:db8:1:2:3:4:5:6", "172.16.0.9"}));
  EXPECT_EQ(OVUtil::joinIpAddresses(OVUtil::activeInterfaceAddresses(interfaces.list())),
            "192.168.1.20,2001:db8:1:2:3:4:5:6,172.16.0.9");
}

TEST(OVUtilNetworkTest, OnlyLoopbackOrNoListGivesNothing) {
  FakeInterfaces loopbackOnly;
  loopbackOnly.add("lo", kUpRunning | IFF_LOOPBACK, "127.0.0.1");
  EXPECT_TRUE(OVUtil::activeInterfaceAddresses(loopbackOnly.list()).empty());
  EXPECT_EQ(OVUtil::joinIpAddresses({}), "");
  EXPECT_TRUE(OVUtil::activeInterfaceAddresses(nullptr).empty());
}

TEST(OVUtilNetworkTest, HardwareAddressOfANamedInterface) {
  FakeInterfaces interfaces;
  interfaces.addLink("lo", kUpRunning | IFF_LOOPBACK, {0, 0, 0, 0, 0, 0})
      .addLink("eth0", kUpRunning, {0x0a, 0xbc, 0x00, 0xff, 0x10, 0x9e})
      .addLink("tun0", kUpRunning, {});
  EXPECT_EQ(OVUtil::macAddress(interfaces.list(), "eth0"), "0a:bc:00:ff:10:9e");
  EXPECT_EQ(OVUtil::macAddress(interfaces.list(), "tun0"), std::nullopt) << "no six-byte address";
  EXPECT_EQ(OVUtil::macAddress(interfaces.list(), "eth9"), std::nullopt);

  std::vector<std::string> printed;
  EXPECT_EQ(OVUtil::macAddress("no-such-if0", [&](std::string_view line) { printed.emplace_back(line); }),
            std::nullopt);
  EXPECT_EQ(printed, std::vector<std::string>{"Error: could not find index for bsd name no-such-if0"});
  EXPECT_EQ(OVUtil::macAddress("lo", [](std::string_view) {}), "00:00:00:00:00:00");
}

TEST(OVUtilNetworkTest, PrimaryInterfaceIsTheDefaultRoutesElseTheFirstUpNonLoopbackOne) {
  const std::string heading =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  const std::string route = heading +
                            "eth1\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                            "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n";
  EXPECT_EQ(OVUtil::defaultRouteInterface(route), "wlan0");
  EXPECT_EQ(OVUtil::defaultRouteInterface(heading + "eth0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\n"),
            std::nullopt)
      << "a route that is not up";
  EXPECT_EQ(OVUtil::defaultRouteInterface("garbage\n\tx\n"), std::nullopt);

  FakeInterfaces interfaces;
  interfaces.add("lo", kUpRunning | IFF_LOOPBACK, "127.0.0.1")
      .add("eth0", 0, "10.0.0.1")
      .add("eth1", IFF_UP, "10.0.0.2");
  EXPECT_EQ(OVUtil::primaryInterfaceName(interfaces.list(), route), "wlan0");
  EXPECT_EQ(OVUtil::primaryInterfaceName(interfaces.list(), heading), "eth1");
  FakeInterfaces loopbackOnly;
  loopbackOnly.add("lo", kUpRunning | IFF_LOOPBACK, "127.0.0.1");
  EXPECT_EQ(OVUtil::primaryInterfaceName(loopbackOnly.list(), ""), std::nullopt);
}

}  // namespace
}  // namespace tarsel
