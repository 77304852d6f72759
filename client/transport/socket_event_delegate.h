#pragma once

#include <memory>
#include <vector>

namespace orvanta {

class Channel;

// Through it the socket service's channel-event handlers find the channels (the communication service).
class SocketEventDelegate {
 public:
  virtual ~SocketEventDelegate() = default;

  virtual std::vector<std::shared_ptr<Channel>> channels() const = 0;
};

}  // namespace orvanta
