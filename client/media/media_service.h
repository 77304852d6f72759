#pragma once

#include <string>

#include "client/framework/services/service_base.h"

namespace orvanta {

// Screen tracks and streaming through the media framework.
class MediaService : public virtual Service {
 public:
  // The frame rate a new track starts with.
  static constexpr int kDefaultFrameRate = 15;

  // A signalling message from the server (the JSON text of a "janus" event's items), handed to the framework;
  // false when there is nothing to hand it to.
  virtual bool handleChannelMessage(const std::string&) { return false; }
  // The WebRTC frame rate the stream is set to.
  virtual int frameRate() const { return kDefaultFrameRate; }
};

}  // namespace orvanta
