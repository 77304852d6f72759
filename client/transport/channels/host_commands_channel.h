#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/events/transport_model.h"

namespace orvanta {

// Why the stream was (re)started on another carrier.
enum class StreamFailoverReason {
  webrtcTimeout,
  webrtcFailed,
  hostOnly,
  loadLibraryFailed,
  clientServerRequest,
  fpsStall,
};

inline constexpr std::array<std::string_view, 6> kStreamFailoverReasonTexts = {
    "native-webrtc-timeout",     "native-webrtc-failed",         "native-host-only",
    "native-loadlibrary-failed", "native-client-server-request", "native-fps-stall",
};

std::string_view failoverReasonText(StreamFailoverReason reason);

// The host's announcements to the service: its idle time-out at every subscription, each start of the screen
// stream with its carrier and fallback reason, and the end of the meeting. It only sends.
class HostCommandsChannel final : public Channel {
 public:
  static constexpr std::string_view className = "HostCommandsChannel";
  // How long the service keeps a silent host, announced with "hostTimeout".
  static constexpr int64_t kHostTimeoutMilliseconds = 300000;

  explicit HostCommandsChannel(std::weak_ptr<ServiceProvider> services);

  // Announces the host time-out; again after every re-subscription.
  void childSubscribeHandler(const Json& data) override;

  // "streamStarted" with the transport model's stream type (nothing without a transport model). Called by the
  // transport loop each time the stream starts; runs the stream-start observer afterwards.
  void streamStarted(std::optional<StreamFailoverReason> reason = std::nullopt);
  // "endMeeting" true, under the channel name "commands" in a live session; `completion` receives the
  // acknowledgement.
  void sendEndMeeting(SocketCompletion completion = {});

  // Runs after every "streamStarted" sent: the state channel restarts its bandwidth interval there.
  void setStreamStartedObserver(std::function<void()> observer) {
    streamStartedObserver_.set(std::move(observer));
  }

  // The argument of "streamStarted": {"streamType"} and, with a reason, "failoverReason" ending in ")" (the
  // service reads the text with that parenthesis).
  static Json streamStartedArguments(TransportModel::StreamingTransportType type,
                                     std::optional<StreamFailoverReason> reason);

 private:
  Synchronized<std::function<void()>> streamStartedObserver_;
};

}  // namespace orvanta
