#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/main_queue.h"
#include "base/scheduler.h"
#include "base/synchronized.h"
#include "base/thread_dispatch_queue.h"
#include "client/framework/screens/ov_screen.h"
#include "client/framework/services/service_base.h"
#include "client/media/media_bridge_links.h"
#include "client/media/media_service.h"
#include "client/media/media_types.h"
#include "platform/media/media_framework.h"
#include "platform/media/static_text_renderer.h"

namespace orvanta {

// The support client's bridge to the media framework: owns the framework's service and its one screen
// track, turns the streaming commands into track calls, relays signalling to and from the "janus" channel,
// hands tiles to the "tiles_binary" channel, reports connection states and unrecoverable failures to its
// delegate (the transport loop), and covers capture problems with a static text picture.
//
// Threads: the loops call it on their threads, the channels on the socket handler queue, the framework calls
// back on its own threads. Connection states, failures, the capture-issue recovery and static texts hop to
// the main queue; static frames are sent on their own queue. Each of `streamState`, the service, the track
// and the proxy source has its own lock, held for one read or write only.
class TheMediaService final : public ServiceBase,
                              public MediaService,
                              public ServiceLifetime,
                              public platform::MediaFrameworkDelegate,
                              public std::enable_shared_from_this<TheMediaService> {
 public:
  // What the bridge uses of the machine and of the rest of the client. Empty readers fall back to the
  // registry and the screen platform (see the .cpp).
  struct Parts {
    std::shared_ptr<platform::MediaFramework> framework;
    std::shared_ptr<MediaChannels> channels;
    std::shared_ptr<ScreenSleep> screenSleep;
    std::shared_ptr<platform::StaticTextRenderer> textRenderer;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<Scheduler> scheduler;  // the delayed restart; the system scheduler when null
    // Where static frames are sent; a queue "com.orvanta.media.static-fallback" on `scheduler` when null.
    std::shared_ptr<ThreadDispatchQueue> staticFrameQueue;

    std::function<uint32_t()> currentDisplayID;            // the streaming model's shared display
    std::function<OVScreen()> currentScreen;               // the screen of that display, else the main one
    std::function<std::optional<bool>()> sessionPaused;    // nothing without a session model
    std::function<std::optional<int64_t>()> maxFpsToggle;  // the session's "c_wrtc_mac_max_fps"
    std::function<std::optional<std::vector<uint32_t>>()> shareableDisplayIDs;  // nothing: cannot be read
    std::function<std::vector<uint32_t>()> privacyCurtainWindowIDs;
    std::function<bool()> capturePermitted;
    std::function<void()> requestCapturePermission;
    // Whether the desktop's screen can be captured at all: not on a Wayland session, whose X server shows
    // only its own windows. The screen platform's answer when empty. A start on such a desktop makes the
    // framework objects for the static picture but captures nothing.
    std::function<bool()> screenReachable;
    // The "proxy_username" and "proxy_password" options, when both were given.
    std::optional<MediaProxyCredentials> commandLineProxyCredentials;
    // The login-window run, or a root run outside the agent: a capture failure there asks to terminate.
    bool terminateOnCaptureIssue = false;
    std::function<void()> requestTermination;
    // Sends the session loop its pause event; the default pause hook calls it.
    std::function<void()> sendPauseSession;
    // The framework's version; the build setting ORVANTA_MEDIA_FRAMEWORK_VERSION when not given; "?.?.?" when
    // missing or empty.
    std::optional<std::string> frameworkVersion;
  };

  static constexpr const char* kComponent = "Media Service";
  static constexpr int kStaticFrameWidth = 1024;
  static constexpr int kStaticFrameHeight = 768;
  static constexpr const char* kPermissionText =
      "Waiting for user to grant screen recording permission on their Mac";
  static constexpr const char* kCaptureIssueText =
      "Capturing issue detected\nPlease reload the web page or ask the user to pause and resume the stream";
  // The technician's picture and transcript line on a desktop whose screen cannot be captured.
  static constexpr const char* kWaylandText =
      "Screen sharing is not available\nThe user's desktop is a Wayland session: screen sharing and remote "
      "control need an X11 session";
  static constexpr const char* kWaylandTranscript =
      "Screen sharing is not available: the user's desktop is a Wayland session. Screen sharing and remote "
      "control need an X11 session, which the user can choose on the login screen.";

  explicit TheMediaService(Parts parts);
  ~TheMediaService() override;

  // ServiceLifetime.
  void initialize() override;
  void dispose() override;

  void restart() override;
  void start();
  // `completion` receives the acknowledgement data of the "stop" publication.
  void stop(std::function<void(std::optional<nlohmann::json>)> completion = {}) override;
  void pause() override;
  void switchScreen(uint32_t displayId) override;
  void setStreamingMode(MediaStreamingMode mode) override;
  void setOutputFormat(double width, double height) override;
  void applyOutputFormat() override;
  bool handleChannelMessage(const std::string& message) override;
  // Leaves a privacy-curtain window out of the picture: at once when a track runs, and at every later
  // creation of the framework objects.
  void excludeWindow(uint32_t windowId) override;

  StreamState streamState() const override { return streamState_.get(); }
  int frameRate() const override { return frameRate_.load(); }
  void setFrameRate(int value) override { frameRate_.store(value); }
  MediaStreamingMode streamingMode() const;
  void setProxySource(std::shared_ptr<MediaProxySource> source) override {
    proxySource_.set(std::move(source));
  }
  std::shared_ptr<MediaProxySource> proxySource() const { return proxySource_.get(); }
  const Parts& parts() const { return parts_; }
  void setDelegate(std::weak_ptr<MediaServiceDelegate> delegate) override;
  void setOnUserPausedScreenSharing(std::function<void()> hook);
  std::string mediaServiceVersion() const;

  // Static-frame fallback.
  void showStaticText(const std::string& text, std::function<bool()> keepShowing);
  void startStaticFrames(const std::string& text, std::function<bool()> keepShowing);
  void stopStaticFrames(uint64_t generation);
  void showCaptureIssue(const std::string& text);

  // Framework callbacks.
  bool sendChannelMessage(const std::string& name, const std::string& message) override;
  bool sendTiles(std::vector<platform::TileBox> tiles) override;
  void onLogMessage(int severity, const std::string& message) override;
  void onRtcStateChanged(int state) override;
  void onFailure(int type, const std::string& error) override;

 private:
  struct StaticRun;

  void createFrameworkObjects();
  void checkShareableContentAndStart(std::shared_ptr<platform::ScreenTrack> track, uint32_t displayId);
  void supersedeStaticFrames();
  bool screenReachable() const;
  // A fresh start on a desktop whose screen cannot be captured: the picture and the transcript line instead.
  void refuseCapture(const std::shared_ptr<platform::ScreenTrack>& track);
  void captureIssueRecovery();
  void staticTick(const std::shared_ptr<StaticRun>& run);
  void scheduleStaticTick(const std::shared_ptr<StaticRun>& run, Scheduler::Duration delay);
  std::shared_ptr<MediaServiceDelegate> delegate() const;
  std::function<void()> pauseHook() const;

  // Readers with their registry defaults.
  uint32_t currentDisplayID() const;
  OVScreen currentScreen() const;
  std::optional<bool> sessionPaused() const;
  std::optional<int64_t> maxFpsToggle() const;

  Parts parts_;
  Synchronized<StreamState> streamState_{StreamState::stopped};
  Synchronized<std::shared_ptr<platform::MediaFrameworkService>> mediaService_;
  Synchronized<std::shared_ptr<platform::ScreenTrack>> screenTrack_;
  Synchronized<std::shared_ptr<MediaProxySource>> proxySource_;
  std::atomic<int> frameRate_{kDefaultFrameRate};

  mutable std::mutex lock_;  // the mode, the delegate, the hook and the excluded windows
  MediaStreamingMode streamingMode_ = MediaStreamingMode::webrtc;
  std::weak_ptr<MediaServiceDelegate> delegate_;
  std::function<void()> onUserPausedScreenSharing_;
  std::vector<uint32_t> excludedWindows_;

  std::mutex staticFrameLock_;
  std::shared_ptr<StaticRun> staticFrameTimer_;  // guarded by staticFrameLock_
  uint64_t staticFrameGeneration_ = 0;           // guarded by staticFrameLock_
};

}  // namespace orvanta
