#include "client/media/media_types.h"

namespace orvanta {

std::string caseName(MediaStreamingMode mode) {
  return mode == MediaStreamingMode::tiles ? "tiles" : "webrtc";
}

std::string caseName(StreamState state) {
  switch (state) {
    case StreamState::stopped:
      return "stopped";
    case StreamState::active:
      return "active";
    case StreamState::paused:
      return "paused";
  }
  return "stopped";
}

std::optional<MediaConnectionState> mediaConnectionStateFromRaw(int raw) {
  if (raw < 0 || raw > 6)
    return std::nullopt;
  return static_cast<MediaConnectionState>(raw);
}

std::string caseName(MediaConnectionState state) {
  switch (state) {
    case MediaConnectionState::newState:
      return "new";
    case MediaConnectionState::connecting:
      return "connecting";
    case MediaConnectionState::connected:
      return "connected";
    case MediaConnectionState::disconnected:
      return "disconnected";
    case MediaConnectionState::failed:
      return "failed";
    case MediaConnectionState::closed:
      return "closed";
    case MediaConnectionState::timedOut:
      return "timedOut";
  }
  return "new";
}

std::string connectionStateText(int raw) {
  if (auto state = mediaConnectionStateFromRaw(raw))
    return caseName(*state);
  return "unknown(" + std::to_string(raw) + ")";
}

}  // namespace orvanta
