#pragma once

#include <ifaddrs.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the agent describes this machine on the network in its handshake: its interface addresses and the
// hardware address of its main interface. Each call reads the system's state; safe from any thread.
namespace tarsel::OVUtil {

// Numeric host texts of the IPv4 and IPv6 addresses of interfaces that are up and running and not loopback,
// in the system's order; empty when the list cannot be read.
std::vector<std::string> activeInterfaceAddresses();
// The same over a given list (getifaddrs form).
std::vector<std::string> activeInterfaceAddresses(const ifaddrs* list);

// The addresses without those written with "::", joined with ","; empty text when there are none.
std::string ipAddresses();
std::string joinIpAddresses(const std::vector<std::string>& addresses);

// The interface's hardware address as six two-digit lower-case hex numbers joined with ":", or none. An
// unknown name writes "Error: could not find index for bsd name <name>" to `standardOutput` (standard output
// when empty).
std::optional<std::string> macAddress(std::string_view interfaceName,
                                      const std::function<void(std::string_view)>& standardOutput = {});
std::optional<std::string> macAddress(const ifaddrs* list, std::string_view interfaceName);

// The interface of the default route in /proc/net/route's form, or none.
std::optional<std::string> defaultRouteInterface(std::string_view procNetRoute);
// The interface whose hardware address the handshake sends: the default route's, else the first interface that
// is up and not loopback; none when there is neither.
std::optional<std::string> primaryInterfaceName();
std::optional<std::string> primaryInterfaceName(const ifaddrs* list, std::string_view procNetRoute);

}  // namespace tarsel::OVUtil
