#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/scheduler.h"
#include "base/synchronized.h"
#include "base/timer_handle.h"
#include "client/framework/screens/screen_descriptions.h"
#include "client/transport/channels/active_stream_channel.h"
#include "client/transport/channels/stream_settings_delegate.h"
#include "client/transport/events/transport_model.h"

namespace orvanta {

// Why the server's WebRTC eligibility is passed on: read from the subscription answer, or asked for while
// streaming.
enum class WebrtcEligibilityOrigin { transportInitialization, serverRequest };

// The transport loop's entry for the eligibility: change the stream's carrier to `type` for `origin`.
using WebrtcEligibleSink =
    std::function<void(TransportModel::StreamingTransportType type, WebrtcEligibilityOrigin origin)>;

// One request of the technicians on the stream settings, as read from a "pub" event's items.
struct StreamSettingsRequest {
  enum class Kind { none, benchmark, selectDisplay, thumbnails, webrtcEligible, frameRate };
  Kind kind = Kind::none;
  std::string benchmarkColor;
  uint32_t displayId = 0;
  bool thumbnailsOn = false;
  int64_t value = 0;  // the eligibility or the frame rate
  // The payload's "quality" and "scale" maps' "value"s, only logged.
  std::optional<Channel::Json> quality;
  std::optional<Channel::Json> scale;

  bool operator==(const StreamSettingsRequest&) const = default;

  // [channel, payload, key]; lists shorter than three items and payloads of the wrong type read as `none`.
  static StreamSettingsRequest fromPub(const Channel::Json& data);
};

// Negotiates how the screen is streamed: publishes the shared display's stream settings, the WebRTC use and,
// while the technicians want them, display thumbnails every `screenshotInterval`; hands their display,
// frame-rate and carrier requests to the streaming loop (the delegate) and the transport loop (the sink).
class StreamSettingsChannel final : public ActiveStreamChannel,
                                    public std::enable_shared_from_this<StreamSettingsChannel> {
 public:
  static constexpr std::string_view className = "StreamSettingsChannel";

  explicit StreamSettingsChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone. Set while the streaming loop streams.
  std::shared_ptr<StreamSettingsDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<StreamSettingsDelegate> delegate) { delegate_.set(std::move(delegate)); }

  void setWebrtcEligibleSink(WebrtcEligibleSink sink) { sink_.set(std::move(sink)); }
  // Times the thumbnail cycle; the system scheduler until set.
  void setScheduler(std::shared_ptr<Scheduler> scheduler) { scheduler_.set(std::move(scheduler)); }
  // Whether the agent started this client: remote control is then allowed at once.
  void setIsServiceRun(std::function<bool()> isServiceRun) { isServiceRun_.set(std::move(isServiceRun)); }

  bool willSendThumbnails() const;
  std::optional<std::string> h264ProfileLevelId() const;
  // Divisor of the published "scale"; never changed.
  int density() const { return 1; }

  // Passes on the answer's eligibility, keeps its H.264 profile and publishes the current display's settings.
  void childSubscribeHandler(const Json& data) override;
  void pubActiveStreamEventHandler(const Json& data, const Ack& ack) override;

  // Publishes the stream settings of `displayId` once its display list with thumbnails is ready.
  void sendTiles(uint32_t displayId);
  // "webrtcEligible" 1 for WebRTC, else 0.
  void sendWebrtcEligible(TransportModel::StreamingTransportType type);
  // Takes a batch of thumbnails and publishes it under "thumbnails".
  void startSendingThumbnails();

  // The stream-settings record.
  static Json streamSettings(const OVUtil::StreamSettingsPayload& payload, int frameRate, int density);

 private:
  void sendStreamSettings(const OVUtil::StreamSettingsPayload& payload);
  void requestThumbnails();
  void sendThumbnails(Json displays);
  void scheduleNextThumbnails();
  void passEligibility(const Json& value, WebrtcEligibilityOrigin origin);

  Synchronized<std::weak_ptr<StreamSettingsDelegate>> delegate_;
  Synchronized<WebrtcEligibleSink> sink_;
  Synchronized<std::shared_ptr<Scheduler>> scheduler_;
  Synchronized<std::function<bool()>> isServiceRun_;

  mutable std::mutex lock_;
  bool willSendThumbnails_ = false;
  std::optional<TimerHandle> waitTimer_;
  std::optional<std::string> h264ProfileLevelId_;
};

}  // namespace orvanta
