#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/scheduler.h"
#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/state_channel_delegate.h"

namespace orvanta {

// The session's shared state: focus on chat, paused or broadcasting, remote-control interrupt, host bandwidth.
//
// Incoming handlers run on the socket queue; the sends may be called from any loop's thread. The bandwidth
// window and the time of the last bandwidth publication are each guarded by their own lock, and no lock is
// held while calling out.
class StateChannel final : public Channel {
 public:
  static constexpr std::string_view className = "StateChannel";
  using Completion = std::function<void(bool acknowledged)>;

  // The shortest interval between two "hostBandwidth" publications, and how many samples the mean covers.
  static constexpr double kBandwidthInterval = 20.0;
  static constexpr std::size_t kBandwidthWindow = 5;

  // `clock` times the bandwidth publications (the system scheduler when null).
  explicit StateChannel(std::weak_ptr<ServiceProvider> services, std::shared_ptr<Scheduler> clock = nullptr);

  // Held weakly; null while unset or gone.
  std::shared_ptr<StateChannelDelegate> stateDelegate() const { return stateDelegate_.get().lock(); }
  void setStateDelegate(std::weak_ptr<StateChannelDelegate> delegate) {
    stateDelegate_.set(std::move(delegate));
  }

  // "focus-on-chat" on the technician's side.
  void saveFocusOnChat(bool focusOnChat);
  // {"hostBandwidth": "<mean> kB/s"}: at most once per 20 s after a stream started, never from an empty window.
  void sendHostBandwidth();
  // {"room": "open", "stream": "paused", "broadcast": "paused"}; false when the acknowledgement timed out.
  void sendStreamPausedState(Completion completion);
  // {"room": "open", "stream": "broadcasting", "broadcast": "live"}.
  void sendStreamState(Completion completion);
  // {"rcinterrupt": <Bool>}.
  void sendRcInterruptPolicy(bool interrupt, Completion completion);
  // Decodes the "sharedData" of a subscription answer and hands "focus-on-chat" (true when absent) on.
  void applySharedData(const Json& sharedData);

  // A stream started: the next bandwidth publication is due 20 s from now.
  void markStreamStarted();
  // One sent-tiles rate in kB/s (one per acknowledged tile frame); the window keeps the newest five.
  void addSentTilesSample(double kilobytesPerSecond);
  // The window's mean; absent while it is empty.
  std::optional<double> sentTilesMean() const;

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;

  // "<mean> kB/s" with the mean in its shortest decimal form ("12.5 kB/s", "3 kB/s").
  static std::string bandwidthText(double mean);
  // Whether an acknowledgement reports success: anything but a first item "NO ACK".
  static bool acknowledged(const Json& items);

 private:
  double nowSeconds() const;

  std::shared_ptr<Scheduler> clock_;
  Synchronized<std::weak_ptr<StateChannelDelegate>> stateDelegate_;
  mutable std::mutex samplesLock_;
  std::deque<double> sentTilesSamples_;
  Synchronized<std::optional<double>> sentTilesSentTime_;
};

}  // namespace orvanta
