#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/raw_values.h"
#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/remote_control_channel_delegate.h"

namespace orvanta {

// The pointer kinds of an "rc" input message ("ev").
enum class RCMouseEventKind {
  mousemove,
  leftmousedown,
  leftmouseup,
  leftdblclick,
  rightmousedown,
  rightmouseup,
  middlemousedown,
  middlemouseup,
  wheel,
};

inline constexpr std::array<std::string_view, 9> kRCMouseEventKindRawValues = {
    "mousemove",    "leftmousedown",   "leftmouseup",   "leftdblclick", "rightmousedown",
    "rightmouseup", "middlemousedown", "middlemouseup", "wheel",
};

constexpr std::optional<RCMouseEventKind> rcMouseEventKindFromRaw(std::string_view raw) {
  return caseFromRawValue<RCMouseEventKind>(kRCMouseEventKindRawValues, raw);
}

// The technician's remote input: pointer, keys, text, paste, shell and restart commands. Every item of a "pub"
// becomes command objects handed to the delegate (the remote-control loop), in message order. Nothing is sent
// or acknowledged on "rc", and malformed input is dropped without a log line: the messages carry what the
// technician types.
//
// Thread: the handlers run on the socket queue, the only place `hasClicked` changes.
class RemoteControlChannel final : public Channel {
 public:
  static constexpr std::string_view className = "RemoteControlChannel";

  explicit RemoteControlChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<RemoteControlChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<RemoteControlChannelDelegate> delegate) {
    delegate_.set(std::move(delegate));
  }

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;

  // A key event from an input dictionary ("kc" an integer, "k" a string); null when one is missing.
  static std::shared_ptr<RCKeyboardEvent> keyboardEvent(const Json& value, bool down);
  // A pointer event from an input dictionary ("x", "y" numbers; for the wheel also "dx", "dy"), updating the
  // drag state; null when a field is missing or a wheel delta does not fit.
  std::shared_ptr<ExecutableMouseEvent> mouseEvent(const Json& value, RCMouseEventKind kind);

  // True from a left press until the next left release or double click: pointer moves are drags then.
  bool hasClicked() const { return hasClicked_.load(); }

 private:
  Synchronized<std::weak_ptr<RemoteControlChannelDelegate>> delegate_;
  std::atomic<bool> hasClicked_{false};
};

}  // namespace orvanta
