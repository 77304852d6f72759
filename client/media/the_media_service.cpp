#include "client/media/the_media_service.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <sstream>

#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"
#include "client/media/signalling_redaction.h"

namespace orvanta {

namespace {

ApplicationLogger& mediaServiceLogger() {
  return Logging::shared().logger();
}

constexpr const char* kComponent = TheMediaService::kComponent;

// A frame dimension as the log shows it: a whole number keeps its ".0" (1440.0).
std::string decimal(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    std::ostringstream out;
    out << static_cast<long long>(value) << ".0";
    return out.str();
  }
  std::ostringstream out;
  out.precision(17);
  out << value;
  return out.str();
}

int truncated(double value) {
  if (!std::isfinite(value))
    return 0;
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

// One run of static frames: its generation, its text, the picture, and the timer state. The handle of the
// next tick lives here so the run can be cancelled as a whole.
struct TheMediaService::StaticRun {
  std::weak_ptr<TheMediaService> bridge;
  uint64_t generation = 0;
  std::string text;
  std::function<bool()> keepShowing;
  std::shared_ptr<const std::vector<uint8_t>> picture;
  Scheduler::Duration interval{};
  Scheduler::Clock::time_point nextTick{};
  std::optional<Scheduler::Clock::time_point> lastCheck;  // none: the distant past
  int loggedFrameRate = 0;

  std::mutex lock;
  std::atomic<bool> cancelled{false};
  TimerHandle pending;
  // Held while a picture goes to the track. A start switches the screen right after superseding the run, and
  // the track sends the first picture after a switch whole: a picture still on its way then would reach the
  // technician once more after the stream came back.
  std::mutex sendLock;

  // Once this returns, no picture of the run reaches the track any more.
  void cancel() {
    TimerHandle handle;
    {
      std::lock_guard<std::mutex> guard(lock);
      cancelled = true;
      handle = pending;
    }
    handle.cancel();
    std::lock_guard<std::mutex> wait(sendLock);
  }
  bool isCancelled() const { return cancelled.load(); }
  // Runs `send` unless the run was cancelled, without a cancellation in between.
  template <typename Send>
  void sendUnlessCancelled(Send&& send) {
    std::lock_guard<std::mutex> guard(sendLock);
    if (!cancelled.load())
      send();
  }
};

TheMediaService::TheMediaService(Parts parts) : parts_(std::move(parts)) {
  if (parts_.scheduler == nullptr)
    parts_.scheduler = Scheduler::system();
  if (parts_.staticFrameQueue == nullptr) {
    parts_.staticFrameQueue = std::make_shared<ThreadDispatchQueue>(
        "com.orvanta.media.static-fallback", ThreadDispatchQueue::Options{.scheduler = parts_.scheduler});
  }
}

TheMediaService::~TheMediaService() {
  std::shared_ptr<StaticRun> run;
  {
    std::lock_guard<std::mutex> guard(staticFrameLock_);
    run = std::move(staticFrameTimer_);
  }
  if (run)
    run->cancel();
}

// Readers -----------------------------------------------------------------------------------------------

uint32_t TheMediaService::currentDisplayID() const {
  if (parts_.currentDisplayID)
    return parts_.currentDisplayID();
  auto platform = OVScreenPlatform::current();
  if (platform && platform->currentDisplayID) {
    if (auto id = platform->currentDisplayID())
      return *id;
  }
  return 0;
}

OVScreen TheMediaService::currentScreen() const {
  return parts_.currentScreen ? parts_.currentScreen() : OVUtil::screen();
}

std::optional<bool> TheMediaService::sessionPaused() const {
  if (parts_.sessionPaused)
    return parts_.sessionPaused();
  auto registry = services();
  auto models = registry ? registry->dataModel() : nullptr;
  auto session = models ? models->sessionModel() : std::nullopt;
  if (!session)
    return std::nullopt;
  return session->state.kind() == SessionModel::SessionState::Kind::paused;
}

std::optional<int64_t> TheMediaService::maxFpsToggle() const {
  if (parts_.maxFpsToggle)
    return parts_.maxFpsToggle();
  auto registry = services();
  auto models = registry ? registry->dataModel() : nullptr;
  auto session = models ? models->sessionModel() : std::nullopt;
  if (session && session->sessionData && session->sessionData->config &&
      session->sessionData->config->toggles)
    return session->sessionData->config->toggles->c_wrtc_mac_max_fps;
  return std::nullopt;
}

std::shared_ptr<MediaServiceDelegate> TheMediaService::delegate() const {
  std::lock_guard<std::mutex> guard(lock_);
  return delegate_.lock();
}

void TheMediaService::setDelegate(std::weak_ptr<MediaServiceDelegate> delegate) {
  std::lock_guard<std::mutex> guard(lock_);
  delegate_ = std::move(delegate);
}

void TheMediaService::setOnUserPausedScreenSharing(std::function<void()> hook) {
  std::lock_guard<std::mutex> guard(lock_);
  onUserPausedScreenSharing_ = std::move(hook);
}

std::function<void()> TheMediaService::pauseHook() const {
  std::lock_guard<std::mutex> guard(lock_);
  return onUserPausedScreenSharing_;
}

MediaStreamingMode TheMediaService::streamingMode() const {
  std::lock_guard<std::mutex> guard(lock_);
  return streamingMode_;
}

std::string TheMediaService::mediaServiceVersion() const {
  const std::string version =
      parts_.frameworkVersion ? *parts_.frameworkVersion : ORVANTA_MEDIA_FRAMEWORK_VERSION;
  return version.empty() ? "?.?.?" : version;
}

// Lifetime ----------------------------------------------------------------------------------------------

void TheMediaService::initialize() {
  mediaServiceLogger().trace(kComponent, "Initialize");
  setOnUserPausedScreenSharing([weak = weak_from_this()] {
    auto self = weak.lock();
    if (self == nullptr) {
      mediaServiceLogger().error(kComponent, "Failed to get self.");
      return;
    }
    if (self->parts_.sendPauseSession)
      self->parts_.sendPauseSession();
  });
}

void TheMediaService::dispose() {
  ServiceLifetimeHelper::logDispose(*this);
  mediaServiceLogger().trace(kComponent, "Dispose");
  if (streamState() == StreamState::stopped)
    return;
  setOnUserPausedScreenSharing({});
  stop();
}

// Streaming commands ------------------------------------------------------------------------------------

void TheMediaService::supersedeStaticFrames() {
  std::shared_ptr<StaticRun> run;
  {
    std::lock_guard<std::mutex> guard(staticFrameLock_);
    ++staticFrameGeneration_;
    run = std::move(staticFrameTimer_);
  }
  if (run)
    run->cancel();
}

void TheMediaService::start() {
  mediaServiceLogger().info(kComponent, "start, streaming mode: " + caseName(streamingMode()) +
                                            ", streamState: " + caseName(streamState()));
  auto service = mediaService_.get();
  if (service && streamState() == StreamState::active)
    return;
  supersedeStaticFrames();
  if (service && streamState() == StreamState::paused) {
    mediaServiceLogger().info(kComponent, "resume");
    switchScreen(currentDisplayID());
    if (!screenReachable()) {
      refuseCapture(screenTrack_.get());
    } else if (auto track = screenTrack_.get()) {
      track->setStreamingMode(static_cast<int>(streamingMode()));
      track->start();
    }
    streamState_.set(StreamState::active);
    return;
  }
  if (service)
    stop();
  mediaServiceLogger().info(kComponent, "Starting media service");
  streamState_.set(StreamState::active);
  mediaServiceLogger().info(kComponent, "resolving proxy");
  auto proxy = proxySource_.get();
  if (proxy == nullptr)
    return;
  proxy->resolveProxy(false, [weak = weak_from_this()] {
    mediaServiceLogger().info(kComponent, "proxy resolved");
    if (auto self = weak.lock())
      self->createFrameworkObjects();
  });
}

void TheMediaService::createFrameworkObjects() {
  auto configuration = platform::MediaConfiguration::defaultConfiguration();
  configuration.setChannelType(1);
  configuration.setRtcConnectionTimeoutSec(30);
  configuration.setLoggingSeverity(1);
  configuration.setRtcLoggingSeverity(2);
  if (auto source = proxySource_.get()) {
    if (auto proxy = source->activeProxy()) {
      std::optional<MediaProxyCredentials> credentials = parts_.commandLineProxyCredentials;
      if (!credentials)
        credentials = source->keychainProxyCredentials(proxy->host);
      mediaServiceLogger().info(
          kComponent, "Use proxy: " + (credentials ? credentials->user : std::string("no username")) + "@" +
                          proxy->host + ":" + std::to_string(proxy->port));
      configuration.setProxyHost(proxy->host);
      configuration.setProxyPort(std::to_string(proxy->port));
      configuration.setProxyUsername(credentials ? std::optional<std::string>(credentials->user)
                                                 : std::nullopt);
      configuration.setProxyPassword(credentials ? std::optional<std::string>(credentials->password)
                                                 : std::nullopt);
      configuration.setProxyUserAgent(source->userAgent());
    }
  }
  std::shared_ptr<platform::MediaFrameworkService> service;
  if (parts_.framework)
    service = parts_.framework->createService(configuration, weak_from_this());
  if (service == nullptr) {
    mediaServiceLogger().error(kComponent, "Failed to create RUVivurAdoriri instance");
    if (auto target = delegate())
      target->mediaFailedWithUnrecoverableError(
          {MediaServiceFailure::Kind::internal, "Failed to create RUVivurAdoriri"});
    return;
  }
  mediaService_.set(service);
  auto options = platform::ScreenTrackOptions::defaultOptions();
  options.setIpcRole(0);
  auto track = service->createScreenTrack(options);
  if (track == nullptr) {
    mediaServiceLogger().error(kComponent, "Failed to create OVScreenTrack");
    if (auto target = delegate())
      target->mediaFailedWithUnrecoverableError(
          {MediaServiceFailure::Kind::internal, "Failed to create OVScreenTrack"});
    return;
  }
  screenTrack_.set(track);
  if (frameRate_.load() == 15) {
    if (auto toggle = maxFpsToggle())
      frameRate_.store(static_cast<int>(std::clamp<int64_t>(*toggle, INT32_MIN, INT32_MAX)));
  }
  const OVScreen screen = currentScreen();
  const uint32_t displayId = currentDisplayID();
  const int rate = frameRate_.load();
  mediaServiceLogger().info(kComponent, "Starting track: " + std::to_string(rate) + "fps, " +
                                            decimal(screen.frame.width) + "x" + decimal(screen.frame.height));
  track->switchScreen(displayId, truncated(screen.frame.width), truncated(screen.frame.height), rate);
  track->setStreamingMode(static_cast<int>(streamingMode()));
  if (!screenReachable()) {
    refuseCapture(track);
    return;
  }
  checkShareableContentAndStart(track, displayId);
}

bool TheMediaService::screenReachable() const {
  return parts_.screenReachable ? parts_.screenReachable() : desktopScreenReachable();
}

void TheMediaService::refuseCapture(const std::shared_ptr<platform::ScreenTrack>& track) {
  // The track stays unstarted: its capture would stream the black root window of an XWayland as if it were
  // the user's screen. The technician learns why through the transcript and the picture in its place.
  mediaServiceLogger().error(kComponent,
                             "The desktop is a Wayland session: its screen cannot be captured; no capture is "
                             "started");
  if (parts_.channels)
    parts_.channels->logTranscript(kWaylandTranscript);
  if (track)
    showStaticText(kWaylandText, [] { return true; });
}

void TheMediaService::checkShareableContentAndStart(std::shared_ptr<platform::ScreenTrack> track,
                                                    uint32_t displayId) {
  std::optional<std::vector<uint32_t>> displays;
  if (parts_.shareableDisplayIDs) {
    displays = parts_.shareableDisplayIDs();
  } else {
    displays.emplace();
    for (const auto& screen : OVUtil::getScreenObjects())
      displays->push_back(screen.UID);
  }
  if (!displays) {
    mediaServiceLogger().error(
        kComponent, "CaptureKit screen shareable content failed with error: the displays cannot be read");
  } else if (std::find(displays->begin(), displays->end(), displayId) != displays->end()) {
    // Curtain windows: those up now, and those registered before.
    std::vector<uint32_t> windows;
    if (parts_.privacyCurtainWindowIDs) {
      windows = parts_.privacyCurtainWindowIDs();
    } else if (auto platform = OVScreenPlatform::current(); platform && platform->privacyCurtainWindowIDs) {
      windows = platform->privacyCurtainWindowIDs();
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (uint32_t id : excludedWindows_) {
        if (std::find(windows.begin(), windows.end(), id) == windows.end())
          windows.push_back(id);
      }
    }
    for (uint32_t id : windows) {
      mediaServiceLogger().debug(kComponent,
                                 "Adding window to privacyCurtainWindowIDs: " + std::to_string(id));
      track->excludeWindow(id);
    }
  } else {
    mediaServiceLogger().error(
        kComponent,
        "CaptureKit screen shareable content failed to get source display " + std::to_string(displayId));
    const OVScreen main = OVUtil::screen(std::optional<uint32_t>(0));
    mediaServiceLogger().error(kComponent, "CGMainDisplayID() is: " + std::to_string(main.UID));
    mediaServiceLogger().error(kComponent,
                               "NSScreen.main.displayId is: Optional(" + std::to_string(main.UID) + ")");
    for (uint32_t id : *displays)
      mediaServiceLogger().error(kComponent, "Existing display: " + std::to_string(id) + ".");
  }
  track->start();
}

void TheMediaService::excludeWindow(uint32_t windowId) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (std::find(excludedWindows_.begin(), excludedWindows_.end(), windowId) != excludedWindows_.end())
      return;
    excludedWindows_.push_back(windowId);
  }
  if (auto track = screenTrack_.get()) {
    mediaServiceLogger().debug(kComponent,
                               "Adding window to privacyCurtainWindowIDs: " + std::to_string(windowId));
    track->excludeWindow(windowId);
  }
}

void TheMediaService::stop(std::function<void(std::optional<nlohmann::json>)> completion) {
  mediaServiceLogger().info(kComponent, "stop, streaming mode: " + caseName(streamingMode()) +
                                            ", streamState: " + caseName(streamState()));
  supersedeStaticFrames();
  if (auto track = screenTrack_.get())
    track->pause();
  screenTrack_.set(nullptr);
  mediaService_.set(nullptr);
  streamState_.set(StreamState::stopped);
  if (parts_.channels) {
    parts_.channels->requestSet("janus", std::string("stop"), "", "test",
                                [completion = std::move(completion)](std::optional<nlohmann::json> data) {
                                  if (completion)
                                    completion(std::move(data));
                                });
  }
}

void TheMediaService::pause() {
  mediaServiceLogger().info(kComponent, "pause, streaming mode: " + caseName(streamingMode()) +
                                            ", streamState: " + caseName(streamState()));
  if (auto track = screenTrack_.get())
    track->pause();
  streamState_.set(StreamState::paused);
}

void TheMediaService::restart() {
  const bool wokeRecently = parts_.screenSleep && parts_.screenSleep->wasWokenRecently(2.0);
  if (!wokeRecently) {
    start();
    return;
  }
  parts_.screenSleep->wakeDisplay();
  parts_.scheduler->schedule(std::chrono::seconds(1), [weak = weak_from_this()] {
    if (auto self = weak.lock())
      self->start();
  });
}

void TheMediaService::switchScreen(uint32_t displayId) {
  mediaServiceLogger().info(kComponent, "switchScreen " + std::to_string(displayId));
  const OVScreen screen = currentScreen();
  if (auto track = screenTrack_.get())
    track->switchScreen(displayId, truncated(screen.frame.width), truncated(screen.frame.height),
                        frameRate_.load());
}

void TheMediaService::setStreamingMode(MediaStreamingMode mode) {
  const MediaStreamingMode current = streamingMode();
  mediaServiceLogger().info(kComponent, "setStreamingMode " + caseName(mode) + ", streaming mode: " +
                                            caseName(current) + ", streamState: " + caseName(streamState()));
  if (mode == current)
    return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    streamingMode_ = mode;
  }
  if (auto track = screenTrack_.get())
    track->setStreamingMode(static_cast<int>(mode));
  if (mode == MediaStreamingMode::tiles && mediaService_.get() == nullptr) {
    if (sessionPaused().value_or(false))
      return;
    restart();
  }
}

void TheMediaService::applyOutputFormat() {
  auto track = screenTrack_.get();
  if (track == nullptr)
    return;
  const OVScreen screen = currentScreen();
  const int rate = frameRate_.load();
  mediaServiceLogger().info(kComponent, "Apply output format: " + std::to_string(rate) + "fps, " +
                                            decimal(screen.frame.width) + "x" + decimal(screen.frame.height));
  track->setOutputFormat(truncated(screen.frame.width), truncated(screen.frame.height), rate);
}

void TheMediaService::setOutputFormat(double width, double height) {
  if (auto track = screenTrack_.get())
    track->setOutputFormat(truncated(width), truncated(height), frameRate_.load());
}

bool TheMediaService::handleChannelMessage(const std::string& message) {
  if (auto service = mediaService_.get())
    return service->handleChannelMessage(message);
  mediaServiceLogger().warning(kComponent, "handleChannelMessage called before media service was created");
  return false;
}

// Framework callbacks -----------------------------------------------------------------------------------

bool TheMediaService::sendChannelMessage(const std::string& name, const std::string& message) {
  if (mediaServiceLogger().isEnabled(LoggerVerbosity::debug))
    mediaServiceLogger().debug(kComponent, "[Media -> Janus] " + name + " " + redactSignalling(message));
  if (parts_.channels)
    parts_.channels->sendSignalling(name, message);
  return true;
}

bool TheMediaService::sendTiles(std::vector<platform::TileBox> boxes) {
  std::vector<MediaTile> tiles;
  tiles.reserve(boxes.size());
  for (auto& box : boxes)
    tiles.push_back(
        MediaTile{box.x, box.y, box.width, box.height, box.gridX, box.gridY, std::move(box.jpegData)});
  uint64_t width = 0;
  uint64_t height = 0;
  if (auto track = screenTrack_.get())
    track->getFrameSize(width, height);
  // A batch that did not go out leaves the technician's picture short of it: the framework then starts over
  // with every tile.
  return parts_.channels && parts_.channels->sendTiles(std::move(tiles), static_cast<double>(width),
                                                       static_cast<double>(height));
}

void TheMediaService::onLogMessage(int severity, const std::string& message) {
  switch (severity) {
    case 0:
      mediaServiceLogger().debug(kComponent, message);
      break;
    case 1:
      mediaServiceLogger().info(kComponent, message);
      break;
    case 2:
      mediaServiceLogger().warning(kComponent, message);
      break;
    case 3:
      mediaServiceLogger().error(kComponent, message);
      break;
    default:
      break;
  }
}

void TheMediaService::onRtcStateChanged(int state) {
  if (parts_.mainQueue == nullptr)
    return;
  parts_.mainQueue->post([self = shared_from_this(), state] {
    mediaServiceLogger().info(kComponent, "RTC state changed: " + connectionStateText(state));
    if (auto target = self->delegate())
      target->mediaConnectionStateChanged(
          mediaConnectionStateFromRaw(state).value_or(MediaConnectionState::newState));
  });
}

void TheMediaService::onFailure(int type, const std::string& error) {
  if (parts_.mainQueue == nullptr)
    return;
  parts_.mainQueue->post([self = shared_from_this(), type, error] {
    mediaServiceLogger().error(kComponent, "Media failure (" + std::to_string(type) + "): " + error);
    switch (type) {
      case 0:
        if (auto target = self->delegate())
          target->mediaFailedWithUnrecoverableError({MediaServiceFailure::Kind::internal, error});
        break;
      case 1:
      case 3: {
        const bool permitted = !self->parts_.capturePermitted || self->parts_.capturePermitted();
        if (!permitted) {
          if (self->parts_.requestCapturePermission)
            self->parts_.requestCapturePermission();
          self->showStaticText(kPermissionText, [weak = std::weak_ptr<TheMediaService>(self)] {
            auto bridge = weak.lock();
            if (bridge == nullptr)
              return false;
            if (bridge->parts_.capturePermitted && bridge->parts_.capturePermitted())
              return false;
            if (bridge->parts_.requestCapturePermission)
              bridge->parts_.requestCapturePermission();
            return true;
          });
        } else {
          self->pause();
          self->showCaptureIssue(kCaptureIssueText);
          self->parts_.mainQueue->postAfter(std::chrono::seconds(1),
                                            [self] { self->captureIssueRecovery(); });
        }
        break;
      }
      case 2:
      case 4:
        if (auto hook = self->pauseHook())
          hook();
        break;
      default:
        break;
    }
  });
}

void TheMediaService::captureIssueRecovery() {
  if (sessionPaused().value_or(false))
    return;
  if (parts_.channels == nullptr) {
    restart();
    return;
  }
  nlohmann::ordered_json state = {{"room", "open"}, {"stream", "broadcasting"}, {"broadcast", "live"}};
  parts_.channels->requestSet(
      "state", std::nullopt, nlohmann::json(state), "test",
      [self = shared_from_this()](std::optional<nlohmann::json>) { self->restart(); });
}

// Static frames -----------------------------------------------------------------------------------------

void TheMediaService::showStaticText(const std::string& text, std::function<bool()> keepShowing) {
  if (parts_.mainQueue == nullptr)
    return;
  parts_.mainQueue->post([self = shared_from_this(), text, keepShowing = std::move(keepShowing)] {
    if (keepShowing && keepShowing())
      self->startStaticFrames(text, keepShowing);
  });
}

void TheMediaService::startStaticFrames(const std::string& text, std::function<bool()> keepShowing) {
  std::shared_ptr<const std::vector<uint8_t>> picture;
  if (parts_.textRenderer)
    picture = parts_.textRenderer->render(text, kStaticFrameWidth, kStaticFrameHeight);
  if (picture == nullptr)
    return;
  const int stored = frameRate_.load();
  const int perSecond = std::max(1, stored);
  auto run = std::make_shared<StaticRun>();
  run->bridge = weak_from_this();
  run->text = text;
  run->keepShowing = std::move(keepShowing);
  run->picture = std::move(picture);
  run->interval =
      std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(1.0 / perSecond));
  run->loggedFrameRate = stored;
  std::shared_ptr<StaticRun> previous;
  {
    std::lock_guard<std::mutex> guard(staticFrameLock_);
    run->generation = ++staticFrameGeneration_;
    previous = std::move(staticFrameTimer_);
  }
  if (previous)
    previous->cancel();
  mediaServiceLogger().info(kComponent,
                            "Sending static text '" + text + "' with frame rate: " + std::to_string(stored));
  // The timer's first tick is due at once.
  run->nextTick = parts_.scheduler->now();
  bool current = false;
  {
    std::lock_guard<std::mutex> guard(staticFrameLock_);
    if (staticFrameGeneration_ == run->generation) {
      staticFrameTimer_ = run;
      current = true;
    }
  }
  if (!current) {
    run->cancel();
    return;
  }
  scheduleStaticTick(run, Scheduler::Duration::zero());
}

void TheMediaService::scheduleStaticTick(const std::shared_ptr<StaticRun>& run, Scheduler::Duration delay) {
  std::weak_ptr<ThreadDispatchQueue> queue = parts_.staticFrameQueue;
  TimerHandle handle = parts_.scheduler->schedule(delay, [run, queue] {
    if (auto target = queue.lock()) {
      target->async([run] {
        if (auto bridge = run->bridge.lock())
          bridge->staticTick(run);
      });
    }
  });
  std::lock_guard<std::mutex> guard(run->lock);
  if (run->cancelled)
    handle.cancel();
  else
    run->pending = std::move(handle);
}

void TheMediaService::staticTick(const std::shared_ptr<StaticRun>& run) {
  if (run->isCancelled())
    return;
  const auto now = parts_.scheduler->now();
  if (!run->lastCheck || now - *run->lastCheck >= std::chrono::seconds(1)) {
    run->lastCheck = now;
    if (!run->keepShowing || !run->keepShowing()) {
      stopStaticFrames(run->generation);
      mediaServiceLogger().info(kComponent, "Stopping sending static text '" + run->text +
                                                "' with frame rate: " + std::to_string(run->loggedFrameRate));
      return;
    }
  }
  if (run->isCancelled())
    return;
  if (auto track = screenTrack_.get())
    run->sendUnlessCancelled(
        [&] { track->sendARGBFrame(run->picture, kStaticFrameWidth, kStaticFrameHeight); });
  // Fixed rate: the next tick is one interval after the previous deadline, never in the past.
  run->nextTick += run->interval;
  auto delay = run->nextTick - parts_.scheduler->now();
  if (delay < Scheduler::Duration::zero()) {
    run->nextTick = parts_.scheduler->now();
    delay = Scheduler::Duration::zero();
  }
  scheduleStaticTick(run, delay);
}

void TheMediaService::stopStaticFrames(uint64_t generation) {
  std::shared_ptr<StaticRun> run;
  {
    std::lock_guard<std::mutex> guard(staticFrameLock_);
    if (staticFrameGeneration_ != generation)
      return;
    ++staticFrameGeneration_;
    run = std::move(staticFrameTimer_);
  }
  if (run)
    run->cancel();
}

void TheMediaService::showCaptureIssue(const std::string& text) {
  if (parts_.terminateOnCaptureIssue && parts_.requestTermination && parts_.mainQueue)
    parts_.mainQueue->post(parts_.requestTermination);
  showStaticText(text, [] { return true; });
}

}  // namespace orvanta
