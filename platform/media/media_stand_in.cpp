#include "platform/media/media_stand_in.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/bounded_json.h"
#include "base/log/log.h"
#include "platform/media/tile_encoder.h"

namespace platform {

namespace {

constexpr std::string_view kMediaStandInComponent = "Media Stand-in";

// Everything the capture thread shares with the track handle; the thread keeps it alive while it runs.
struct TrackState {
  std::shared_ptr<ScreenCapturer> capturer;
  std::shared_ptr<DisplayList> displays;
  std::weak_ptr<MediaFrameworkDelegate> delegate;
  std::weak_ptr<MediaStandInService> service;

  std::mutex lock;
  std::condition_variable wake;
  bool ending = false;
  bool running = false;  // between start and pause
  int mode = 0;
  int frameRate = 15;
  uint32_t displayId = 0;
  Rect region;
  std::vector<uint32_t> excluded;
  // Bumped by every window left out: a capture that began before it may show that window.
  uint64_t exclusions = 0;
  uint64_t frameWidth = 0;
  uint64_t frameHeight = 0;
  bool failing = false;     // the last capture failed (reported once per run of failures)
  uint64_t generation = 0;  // bumped by every change that should wake the thread at once

  // A captured frame handed to the encoding thread, which clears it once the encoder took its tiles: the
  // capture thread then reads the next frame into it while the tiles of this one are compressed.
  Image* handedOver = nullptr;
  std::optional<std::vector<Rect>> handedOverChanges;
  bool takingFrame = false;  // the encoding thread reads `handedOver`
  std::condition_variable handOverWake;

  // One encoder, used under its own lock by the encoding thread and by `sendARGBFrame`.
  std::mutex encoderLock;
  TileEncoder encoder;
  bool lastEncodedCapture = false;

  explicit TrackState(int tileSize) : encoder(tileSize) {}

  // Takes the changed tiles of a captured frame into the encoder; the caller holds `encoderLock`. `changed`
  // says where the frame can differ from the previous capture, when the capturer knew. That holds against
  // the encoder's last frame only when that was a capture too, not a picture handed in. Where every tile is
  // due the encoder keeps the frame's pixels and the capturer reads the next frame whole.
  void takeCaptured(Image& frame, const std::optional<std::vector<Rect>>& changed) {
    if (changed && lastEncodedCapture)
      encoder.takeOver(frame, *changed);
    else
      encoder.takeOver(frame);
    lastEncodedCapture = true;
    noteFrameSize(frame);
  }

  void noteFrameSize(const Image& frame) {
    std::lock_guard<std::mutex> guard(lock);
    frameWidth = static_cast<uint64_t>(frame.width);
    frameHeight = static_cast<uint64_t>(frame.height);
  }

  // Encodes a picture handed in, on the caller's thread.
  void emitPicture(const Image& frame) {
    std::vector<TileBox> tiles;
    {
      std::lock_guard<std::mutex> guard(encoderLock);
      tiles = encoder.encode(frame);
      lastEncodedCapture = false;
      noteFrameSize(frame);
    }
    deliver(std::move(tiles));
  }

  // Gives a captured frame to the encoding thread and returns once the frame is free again: its tiles were
  // taken, or the track ended (then false). The caller holds `lock` through `guard`.
  bool handOver(std::unique_lock<std::mutex>& guard,
                Image& frame,
                const std::optional<std::vector<Rect>>& changed) {
    if (ending)
      return false;
    handedOver = &frame;
    handedOverChanges = changed;
    handOverWake.notify_all();
    // A frame the encoding thread reads is waited for also when the track ends, so it is never freed while
    // read; one it has not begun to read is taken back (its thread may be the one ending the track).
    handOverWake.wait(guard, [&] { return handedOver == nullptr || (ending && !takingFrame); });
    handedOver = nullptr;
    return !ending;
  }

  void deliver(std::vector<TileBox> tiles) {
    if (tiles.empty())
      return;
    auto target = delegate.lock();
    // Tiles that did not go out leave the receiver's picture short of them, while the encoder counts them as
    // sent: the next frame gives every tile, so the receiver never keeps a picture made of two moments.
    if (target && !target->sendTiles(std::move(tiles)))
      resetEncoder();
  }

  void resetEncoder() {
    std::lock_guard<std::mutex> guard(encoderLock);
    encoder.reset();
  }
};

Rect regionOf(DisplayList* displays, uint32_t displayId) {
  if (displays == nullptr)
    return Rect{};
  auto list = displays->displays();
  for (const auto& display : list) {
    if (display.id == displayId)
      return display.frame;
  }
  if (!list.empty()) {
    log(LogLevel::warning, kMediaStandInComponent,
        "Display " + std::to_string(displayId) + " not found, capturing the main display");
    return list.front().frame;
  }
  return Rect{};
}

// Compresses the tiles of each frame the capture thread hands over and sends them; the capture thread goes on
// to the next frame as soon as the tiles are taken: reading the screen overlaps compressing the last frame.
void encodingLoop(std::shared_ptr<TrackState> state) {
  std::unique_lock<std::mutex> lock(state->lock);
  for (;;) {
    state->handOverWake.wait(lock, [&] { return state->handedOver != nullptr || state->ending; });
    if (state->ending)
      return;
    Image* frame = state->handedOver;
    state->takingFrame = true;
    std::optional<std::vector<Rect>> changed = std::move(state->handedOverChanges);
    lock.unlock();
    std::vector<TileBox> tiles;
    {
      std::lock_guard<std::mutex> guard(state->encoderLock);
      state->takeCaptured(*frame, changed);
      lock.lock();
      state->handedOver = nullptr;
      state->takingFrame = false;
      lock.unlock();
      state->handOverWake.notify_all();
      tiles = state->encoder.compressTaken();
    }
    state->deliver(std::move(tiles));
    lock.lock();
  }
}

void captureLoop(std::shared_ptr<TrackState> state) {
  Image frame;
  std::optional<std::vector<Rect>> changed;
  bool tracking = false;
  auto stopTracking = [&] {
    if (tracking && state->capturer != nullptr)
      state->capturer->stopChangeTracking();
    tracking = false;
  };
  std::unique_lock<std::mutex> lock(state->lock);
  while (!state->ending) {
    if (!state->running || state->mode != 1) {
      if (tracking) {
        lock.unlock();
        stopTracking();
        lock.lock();
        continue;
      }
      state->wake.wait(lock);
      continue;
    }
    tracking = true;
    const Rect region = state->region;
    const auto excluded = state->excluded;
    const uint64_t exclusions = state->exclusions;
    const int rate = state->frameRate;
    const uint64_t generation = state->generation;
    lock.unlock();

    const auto began = std::chrono::steady_clock::now();
    std::string error;
    bool captured = false;
    if (region.isEmpty()) {
      error = "no display to capture";
    } else if (state->capturer != nullptr) {
      // The frame buffer is kept between frames, so a capturer that knows what changed reads only that.
      auto taken = state->capturer->captureChanges(region, excluded, frame, changed);
      captured = taken.has_value();
      if (!taken)
        error = taken.error().message;
    } else {
      error = "no capturer";
    }
    if (captured) {
      // A window left out while this frame was read may have been shown on the screen before the read: its
      // owner shows it only after leaving it out, so only a frame read after that is sure to leave it out.
      lock.lock();
      if (state->exclusions != exclusions)
        continue;
      if (!state->handOver(lock, frame, changed))
        break;
    } else {
      lock.lock();
    }
    if (!captured && !state->failing) {
      state->failing = true;
      lock.unlock();
      log(LogLevel::error, kMediaStandInComponent, "Capture failed: " + error);
      if (auto target = state->delegate.lock())
        target->onFailure(1, "Screen capture failed: " + error);
      lock.lock();
    } else if (captured) {
      state->failing = false;
    }
    const auto interval =
        rate > 0 ? std::chrono::duration<double>(1.0 / rate) : std::chrono::duration<double>(1.0);
    const auto next = began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
    state->wake.wait_until(lock, next, [&] { return state->ending || state->generation != generation; });
  }
  lock.unlock();
  stopTracking();
}

class StandInTrack final : public ScreenTrack {
 public:
  StandInTrack(std::shared_ptr<TrackState> state) : state_(std::move(state)) {
    encodingThread_ = std::thread(encodingLoop, state_);
    thread_ = std::thread(captureLoop, state_);
  }

  ~StandInTrack() override {
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->ending = true;
    }
    state_->wake.notify_all();
    state_->handOverWake.notify_all();
    // The last owner may let go on one of the track's threads itself (inside a delegate callback): that
    // thread then ends by itself, holding its own share of the state.
    for (std::thread* thread : {&thread_, &encodingThread_}) {
      if (thread->get_id() == std::this_thread::get_id())
        thread->detach();
      else
        thread->join();
    }
  }

  void switchScreen(uint32_t displayId, int width, int height, int frameRate) override {
    Rect region = regionOf(state_->displays.get(), displayId);
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->displayId = displayId;
      state_->region = region;
      state_->frameRate = frameRate;
      if (state_->frameWidth == 0 && state_->frameHeight == 0) {
        state_->frameWidth = static_cast<uint64_t>(std::max(0, region.isEmpty() ? width : region.width));
        state_->frameHeight = static_cast<uint64_t>(std::max(0, region.isEmpty() ? height : region.height));
      }
      ++state_->generation;
    }
    state_->resetEncoder();
    state_->wake.notify_all();
  }

  void setStreamingMode(int mode) override {
    if (mode != 0 && mode != 1)
      return;
    bool signal = false;
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      if (state_->mode == mode)
        return;
      state_->mode = mode;
      ++state_->generation;
      signal = mode == 0 && state_->running;
    }
    state_->resetEncoder();
    state_->wake.notify_all();
    if (signal)
      beginSignalling();
  }

  void start() override {
    bool signal = false;
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->running = true;
      state_->failing = false;
      ++state_->generation;
      signal = state_->mode == 0;
    }
    state_->wake.notify_all();
    if (signal)
      beginSignalling();
  }

  void pause() override {
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->running = false;
      ++state_->generation;
    }
    state_->wake.notify_all();
  }

  void setOutputFormat(int /*width*/, int /*height*/, int frameRate) override {
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->frameRate = frameRate;
      ++state_->generation;
    }
    state_->resetEncoder();
    state_->wake.notify_all();
  }

  void excludeWindow(uint32_t windowId) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    if (std::find(state_->excluded.begin(), state_->excluded.end(), windowId) == state_->excluded.end()) {
      state_->excluded.push_back(windowId);
      ++state_->exclusions;
    }
  }

  void getFrameSize(uint64_t& width, uint64_t& height) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    width = state_->frameWidth;
    height = state_->frameHeight;
  }

  void sendARGBFrame(std::shared_ptr<const std::vector<uint8_t>> data, int width, int height) override {
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      if (state_->mode != 1)
        return;
    }
    if (data == nullptr)
      return;
    Image frame = imageFromBgra(*data, width, height);
    if (!frame.valid()) {
      log(LogLevel::warning, kMediaStandInComponent,
          "A picture whose size does not match its bytes was dropped");
      return;
    }
    state_->emitPicture(frame);
  }

 private:
  void beginSignalling() {
    if (auto service = state_->service.lock())
      service->beginSignalling();
  }

  std::shared_ptr<TrackState> state_;
  std::thread thread_;
  std::thread encodingThread_;
};

}  // namespace

MediaStandIn::MediaStandIn(Parts parts) : parts_(std::move(parts)) {
  if (parts_.scheduler == nullptr)
    parts_.scheduler = orvanta::Scheduler::system();
}

std::shared_ptr<MediaFrameworkService> MediaStandIn::createService(
    const MediaConfiguration& configuration,
    std::weak_ptr<MediaFrameworkDelegate> delegate) {
  auto service = std::make_shared<MediaStandInService>(parts_, configuration, std::move(delegate));
  std::lock_guard<std::mutex> guard(lock_);
  lastService_ = service;
  return service;
}

std::shared_ptr<MediaStandInService> MediaStandIn::lastService() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lastService_.lock();
}

MediaStandInService::MediaStandInService(MediaStandIn::Parts parts,
                                         MediaConfiguration configuration,
                                         std::weak_ptr<MediaFrameworkDelegate> delegate)
    : parts_(std::move(parts)), configuration_(std::move(configuration)), delegate_(std::move(delegate)) {}

MediaStandInService::~MediaStandInService() {
  timeout_.cancel();
}

std::shared_ptr<ScreenTrack> MediaStandInService::createScreenTrack(const ScreenTrackOptions& /*options*/) {
  auto state = std::make_shared<TrackState>(parts_.tileSize);
  state->capturer = parts_.capturer;
  state->displays = parts_.displays;
  state->delegate = delegate_;
  state->service = weak_from_this();
  return std::make_shared<StandInTrack>(std::move(state));
}

void MediaStandInService::beginSignalling() {
  int offer = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (awaitingAnswer_ || connected_)
      return;
    awaitingAnswer_ = true;
    offer = ++offers_;
  }
  nlohmann::ordered_json message = {
      {"type", "offer"},
      {"offer", offer},
      {"sdp", "v=0\r\no=- " + std::to_string(offer) + " 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"}};
  if (auto target = delegate_.lock())
    target->sendChannelMessage("message", message.dump());
  reportState(RtcState::connecting);
  const int seconds = std::max(1, configuration_.rtcConnectionTimeoutSec());
  auto timer = parts_.scheduler->schedule(std::chrono::seconds(seconds), [weak = weak_from_this()] {
    auto self = weak.lock();
    if (self == nullptr)
      return;
    {
      std::lock_guard<std::mutex> guard(self->lock_);
      if (!self->awaitingAnswer_)
        return;
      self->awaitingAnswer_ = false;
    }
    self->reportState(RtcState::timedOut);
  });
  std::lock_guard<std::mutex> guard(lock_);
  timeout_.cancel();
  timeout_ = std::move(timer);
}

bool MediaStandInService::handleChannelMessage(const std::string& message) {
  auto json = orvanta::parseBoundedJSON(message);
  if (json.is_discarded() || !json.is_object()) {
    log(LogLevel::warning, kMediaStandInComponent, "Signalling message that is not a JSON object ignored");
    return false;
  }
  auto type = json.find("type");
  if (type == json.end() || !type->is_string()) {
    log(LogLevel::warning, kMediaStandInComponent, "Signalling message without a type ignored");
    return false;
  }
  const std::string& kind = type->get_ref<const std::string&>();
  if (kind == "candidate")
    return true;
  if (kind != "answer") {
    log(LogLevel::warning, kMediaStandInComponent, "Signalling message of an unknown type ignored");
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!awaitingAnswer_)
      return false;
    awaitingAnswer_ = false;
    connected_ = true;
    timeout_.cancel();
  }
  reportState(RtcState::connected);
  return true;
}

void MediaStandInService::injectFailure(int type, const std::string& error) {
  if (auto target = delegate_.lock())
    target->onFailure(type, error);
}

void MediaStandInService::injectRtcState(int state) {
  if (auto target = delegate_.lock())
    target->onRtcStateChanged(state);
}

void MediaStandInService::reportState(RtcState state) {
  if (auto target = delegate_.lock())
    target->onRtcStateChanged(static_cast<int>(state));
}

}  // namespace platform
