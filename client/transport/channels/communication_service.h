#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/framework/services/service_base.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/programming_error.h"

namespace orvanta {

// A channel class the typed lookup can name: it says its class name.
template <typename T>
concept NamedChannel = std::derived_from<T, Channel> && requires {
  { T::className } -> std::convertible_to<std::string_view>;
};

// The session's channels: created once when the service is initialised, subscribed after every join of the
// connection, dropped when the service is disposed. Loops reach a channel through the typed lookup:
//
//   auto chat = services->communication()->channel<ChatInfoChannel>();
class CommunicationService : public virtual Service {
 public:
  // In creation order.
  virtual std::vector<std::shared_ptr<Channel>> channels() const = 0;
  // Routes the socket's channel events to the channels and sends one "child-subscribe" for each channel.
  virtual void subscribeChannels() = 0;

  // The first channel of class T, or null. For answers, timers and user actions that can come after the
  // service was disposed (the end of the session drops the channels), when the channels are gone.
  template <NamedChannel T>
  std::shared_ptr<T> findChannel() const {
    for (const auto& candidate : channels()) {
      if (auto typed = std::dynamic_pointer_cast<T>(candidate))
        return typed;
    }
    return nullptr;
  }
  // The same, with a debug line under `component` when the channel is gone.
  template <NamedChannel T>
  std::shared_ptr<T> findChannel(std::string_view component) const {
    auto channel = findChannel<T>();
    if (!channel)
      noteChannelGone(component, T::className);
    return channel;
  }

  // The first channel of class T. None stops the program with "COMM SVC: <class> was not found.": a lookup
  // of a channel that was never created is a fault of the code. Only for lookups while the service is
  // known to be alive (a loop's start); use findChannel where the session may have ended.
  template <NamedChannel T>
  std::shared_ptr<T> channel() const {
    for (const auto& candidate : channels()) {
      if (auto typed = std::dynamic_pointer_cast<T>(candidate))
        return typed;
    }
    stopOnProgrammingError("Communication Service",
                           "COMM SVC: " + std::string(T::className) + " was not found.");
  }
};

}  // namespace orvanta
