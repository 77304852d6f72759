#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/media/media_types.h"

// What the media bridge needs of the session transport, kept to the calls it makes so that the transport's
// channels and proxy manager plug in through small adapters.
namespace orvanta {

// The socket channels the bridge talks through: "janus" (signalling and the "stop" publication), "state"
// (the stream state), "tiles_binary" and "info_log" (the session's transcript).
class MediaChannels {
 public:
  using Acknowledgement = std::function<void(std::optional<nlohmann::json> data)>;

  virtual ~MediaChannels() = default;

  // The framework's signalling message (JSON text), sent to the server under the socket event `name`.
  virtual void sendSignalling(const std::string& name, const std::string& message) = 0;
  // A request-set on `channel` of `key` (none: the value alone) with no time stamp (the channel stamps the
  // current time) and the given source; `completion` receives the acknowledgement data.
  virtual void requestSet(const std::string& channel,
                          std::optional<std::string> key,
                          nlohmann::json value,
                          const std::string& source,
                          Acknowledgement completion) = 0;
  // One batch of tiles with the frame size. False when it was dropped (the technician's picture lacks it).
  virtual bool sendTiles(std::vector<MediaTile> tiles, double width, double height) = 0;
  // A line of the session's transcript ("logTranscript" on "info_log"); channels without a transcript drop
  // it.
  virtual void logTranscript(const std::string& line) { (void)line; }
};

// A proxy as the media framework needs it.
struct MediaProxy {
  std::string host;
  uint32_t port = 0;
};

struct MediaProxyCredentials {
  std::string user;
  std::string password;
};

// The proxy manager as the bridge uses it.
class MediaProxySource {
 public:
  virtual ~MediaProxySource() = default;
  // Resolves the proxy; `completion` may run on any thread.
  virtual void resolveProxy(bool applyResult, std::function<void()> completion) = 0;
  virtual std::optional<MediaProxy> activeProxy() const = 0;
  // The stored account and password for the proxy host, when there are any.
  virtual std::optional<MediaProxyCredentials> keychainProxyCredentials(const std::string& host) const = 0;
  virtual std::string userAgent() const = 0;
};

// The display's sleep state as the bridge uses it.
class ScreenSleep {
 public:
  virtual ~ScreenSleep() = default;
  // True when the displays woke at most `seconds` ago.
  virtual bool wasWokenRecently(double seconds) = 0;
  virtual void wakeDisplay() = 0;
};

}  // namespace orvanta
