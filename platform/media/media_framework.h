#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The media framework the support client streams the screen through: a service made from a configuration,
// one screen track made by the service, and a delegate that receives signalling, JPEG tiles, log lines,
// connection states and failures. The client holds only these calls; what lies behind them (our stand-in,
// `makeMediaFrameworkStandIn`, or a fake in tests) is free.
namespace platform {

// The settings a service is created with. Plain values with the framework's setter names.
class MediaConfiguration final {
 public:
  static MediaConfiguration defaultConfiguration() { return MediaConfiguration(); }

  void setChannelType(int value) { channelType_ = value; }
  void setRtcConnectionTimeoutSec(int value) { rtcConnectionTimeoutSec_ = value; }
  void setLoggingSeverity(int value) { loggingSeverity_ = value; }
  void setRtcLoggingSeverity(int value) { rtcLoggingSeverity_ = value; }
  void setProxyHost(std::string value) { proxyHost_ = std::move(value); }
  void setProxyPort(std::string value) { proxyPort_ = std::move(value); }
  void setProxyUsername(std::optional<std::string> value) { proxyUsername_ = std::move(value); }
  void setProxyPassword(std::optional<std::string> value) { proxyPassword_ = std::move(value); }
  void setProxyUserAgent(std::string value) { proxyUserAgent_ = std::move(value); }

  int channelType() const { return channelType_; }
  int rtcConnectionTimeoutSec() const { return rtcConnectionTimeoutSec_; }
  int loggingSeverity() const { return loggingSeverity_; }
  int rtcLoggingSeverity() const { return rtcLoggingSeverity_; }
  const std::optional<std::string>& proxyHost() const { return proxyHost_; }
  const std::optional<std::string>& proxyPort() const { return proxyPort_; }
  const std::optional<std::string>& proxyUsername() const { return proxyUsername_; }
  const std::optional<std::string>& proxyPassword() const { return proxyPassword_; }
  const std::optional<std::string>& proxyUserAgent() const { return proxyUserAgent_; }

 private:
  int channelType_ = 0;
  int rtcConnectionTimeoutSec_ = 30;
  int loggingSeverity_ = 0;
  int rtcLoggingSeverity_ = 0;
  std::optional<std::string> proxyHost_;
  std::optional<std::string> proxyPort_;
  std::optional<std::string> proxyUsername_;
  std::optional<std::string> proxyPassword_;
  std::optional<std::string> proxyUserAgent_;
};

struct ScreenTrackOptions final {
  int ipcRole = 1;

  static ScreenTrackOptions defaultOptions() { return ScreenTrackOptions(); }
  void setIpcRole(int value) { ipcRole = value; }
};

// One JPEG tile of the tiled frame: its place in pixels of the frame and in the grid.
struct TileBox final {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int gridX = 0;
  int gridY = 0;
  std::vector<uint8_t> jpegData;
};

// Connection states as the framework numbers them.
enum class RtcState : int {
  newState = 0,
  connecting = 1,
  connected = 2,
  disconnected = 3,
  failed = 4,
  closed = 5,
  timedOut = 6
};

// What the framework calls back, on threads of its own.
class MediaFrameworkDelegate {
 public:
  virtual ~MediaFrameworkDelegate() = default;

  // A signalling message for the server under the socket event `name`.
  virtual bool sendChannelMessage(const std::string& name, const std::string& message) = 0;
  // The changed tiles of one frame (every tile of a first frame). False when they did not go out: the next
  // frame then gives every tile.
  virtual bool sendTiles(std::vector<TileBox> tiles) = 0;
  // Severity 0 debug, 1 info, 2 warning, 3 error.
  virtual void onLogMessage(int severity, const std::string& message) = 0;
  // An integer of `RtcState`, or another integer.
  virtual void onRtcStateChanged(int state) = 0;
  // 0 internal, 1 and 3 capture problems, 2 and 4 the user paused the sharing.
  virtual void onFailure(int type, const std::string& error) = 0;
};

// The one screen track. Calls may come from any thread.
class ScreenTrack {
 public:
  virtual ~ScreenTrack() = default;

  virtual void switchScreen(uint32_t displayId, int width, int height, int frameRate) = 0;
  // 0 WebRTC, 1 tiles; other values are ignored.
  virtual void setStreamingMode(int mode) = 0;
  virtual void start() = 0;
  virtual void pause() = 0;
  virtual void setOutputFormat(int width, int height, int frameRate) = 0;
  // Leaves the window (an X window id) out of every frame captured from now on.
  virtual void excludeWindow(uint32_t windowId) = 0;
  virtual void getFrameSize(uint64_t& width, uint64_t& height) = 0;
  // One picture, 4 bytes a pixel in memory order blue, green, red, alpha, rows of 4 x width bytes.
  virtual void sendARGBFrame(std::shared_ptr<const std::vector<uint8_t>> data, int width, int height) = 0;
};

// The framework's service object.
class MediaFrameworkService {
 public:
  virtual ~MediaFrameworkService() = default;

  // Null on failure.
  virtual std::shared_ptr<ScreenTrack> createScreenTrack(const ScreenTrackOptions& options) = 0;
  // One inbound signalling message; true when the framework took it.
  virtual bool handleChannelMessage(const std::string& message) = 0;
};

// Creates services. The delegate is held weakly: callbacks after it has gone are dropped.
class MediaFramework {
 public:
  virtual ~MediaFramework() = default;

  // Null on failure.
  virtual std::shared_ptr<MediaFrameworkService> createService(
      const MediaConfiguration& configuration,
      std::weak_ptr<MediaFrameworkDelegate> delegate) = 0;
};

}  // namespace platform
