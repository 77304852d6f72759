#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "client/framework/models/viewer.h"

namespace orvanta {

// Holder of the viewers by connection identifier, whose latency the "connections" channel updates from each
// connection's ping time. No part of the client adopts it yet.
class ConnectionChannelDelegate {
 public:
  virtual ~ConnectionChannelDelegate() = default;

  // Runs `change` on the viewers in place, under whatever lock keeps them.
  virtual void modifyViewers(
      const std::function<void(std::unordered_map<std::string, Viewer>& viewers)>& change) = 0;
};

}  // namespace orvanta
