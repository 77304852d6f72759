#pragma once

#include <cstdint>

namespace orvanta {

// The streaming loop as the "streamsettings" channel feeds it while it streams. Called on the socket queue;
// both calls are queued into the loop without waiting.
class StreamSettingsDelegate {
 public:
  virtual ~StreamSettingsDelegate() = default;

  // The technician chose another display to share.
  virtual void didChangeScreenSelection(uint32_t displayId) = 0;
  // The technician asked for another WebRTC frame rate: the loop's media service takes the rate and applies
  // its output format, then the loop learns the new rate.
  virtual void didChangeFPS(int64_t framesPerSecond) = 0;
};

}  // namespace orvanta
