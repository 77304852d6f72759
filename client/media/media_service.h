#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/framework/services/service_base.h"
#include "client/media/media_types.h"

namespace orvanta {

class MediaProxySource;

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

  // What the transport loop drives. The defaults answer as a service without a framework: nothing to restart
  // or switch, and a stop that completes at once with nothing to report.
  virtual void restart() {}
  virtual void stop(std::function<void(std::optional<nlohmann::json>)> completion = {}) {
    if (completion)
      completion(std::nullopt);
  }
  virtual void setStreamingMode(MediaStreamingMode) {}
  // What the streaming loop drives: pause the capture, share another display, size the output, and the
  // stream's state.
  virtual void pause() {}
  virtual void switchScreen(uint32_t /*displayId*/) {}
  virtual void setOutputFormat(double /*width*/, double /*height*/) {}
  // The technician's frame rate: kept for every later track, and applied to the running one by
  // `applyOutputFormat` (the shared screen's size at that rate).
  virtual void setFrameRate(int /*framesPerSecond*/) {}
  virtual void applyOutputFormat() {}
  virtual StreamState streamState() const { return StreamState::stopped; }
  // Leaves a window (a privacy curtain) out of the picture, also of a track that already runs.
  virtual void excludeWindow(uint32_t /*windowId*/) {}
  // Held weakly; receives the connection states and unrecoverable failures.
  virtual void setDelegate(std::weak_ptr<MediaServiceDelegate>) {}
  // Where the framework's connections take their proxy from; the transport loop sets it at start.
  virtual void setProxySource(std::shared_ptr<MediaProxySource>) {}
};

}  // namespace orvanta
