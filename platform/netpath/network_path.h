#pragma once

#include <string>
#include <vector>

namespace platform {

enum class NetworkPathStatus { satisfied, unsatisfied, requiresConnection };

// What the machine's routing offers right now.
struct NetworkPath {
  // `satisfied` when a default route (IPv4 or IPv6) leaves through a non-loopback interface that is up and
  // running; `unsatisfied` otherwise.
  NetworkPathStatus status = NetworkPathStatus::requiresConnection;
  // Names of the interfaces that carry such a default route, sorted.
  std::vector<std::string> interfaces;
  // Whether the path is costly (a metered, cellular-like link). Linux routing does not say; always false.
  bool isExpensive = false;

  bool operator==(const NetworkPath&) const = default;
};

}  // namespace platform
