#pragma once

#include "client/transport/channels/channel.h"

namespace orvanta {

// A channel whose published values matter only while the screen stream is active: "pub" events that arrive
// while the streaming model's state is anything else are dropped.
class ActiveStreamChannel : public Channel {
 public:
  using Channel::Channel;

  void pubEventHandler(const Json& data, const Ack& ack) override;
  virtual void pubActiveStreamEventHandler(const Json& data, const Ack& ack);
};

}  // namespace orvanta
