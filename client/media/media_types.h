#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The media bridge's types, shared with the transport loop and the tiles channel.
namespace orvanta {

// The raw value is the integer the framework takes.
enum class MediaStreamingMode : int { webrtc = 0, tiles = 1 };

constexpr std::optional<MediaStreamingMode> mediaStreamingModeFromRaw(int raw) {
  if (raw == 0)
    return MediaStreamingMode::webrtc;
  if (raw == 1)
    return MediaStreamingMode::tiles;
  return std::nullopt;
}
std::string caseName(MediaStreamingMode mode);

// The bridge's own view of the capture.
enum class StreamState { stopped, active, paused };
std::string caseName(StreamState state);

// Raw values are the integers of the framework's connection-state callback.
enum class MediaConnectionState : int {
  newState = 0,
  connecting = 1,
  connected = 2,
  disconnected = 3,
  failed = 4,
  closed = 5,
  timedOut = 6,
};
std::optional<MediaConnectionState> mediaConnectionStateFromRaw(int raw);
std::string caseName(MediaConnectionState state);  // "new", "connecting", ..., "timedOut"
// The text form of a raw state: its case name, "unknown(<n>)" for any other integer.
std::string connectionStateText(int raw);

// An unrecoverable failure of the WebRTC side.
struct MediaServiceFailure {
  enum class Kind { sdp, captureInternal, captureNoDisplay, internal, tooManyFailedConnectAttempts };
  Kind kind = Kind::internal;
  std::string text;  // empty for tooManyFailedConnectAttempts

  bool operator==(const MediaServiceFailure&) const = default;
};

// One JPEG tile of the tiled frame.
struct MediaTile {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int gridX = 0;
  int gridY = 0;
  std::vector<uint8_t> jpegData;

  bool operator==(const MediaTile&) const = default;
};

// What the bridge reports to the transport loop (the transport controller implements it).
class MediaServiceDelegate {
 public:
  virtual ~MediaServiceDelegate() = default;
  virtual void mediaConnectionStateChanged(MediaConnectionState state) = 0;
  virtual void mediaFailedWithUnrecoverableError(MediaServiceFailure failure) = 0;
};

}  // namespace orvanta
