#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/transport/channels/channel_name.h"
#include "client/transport/channels/socket_service.h"
#include "platform/socketio/socket_io_connection.h"

namespace orvanta {

class ServiceProvider;

// One logical channel of the session connection. The base holds the channel's name, its last subscription
// answer and its link to the registry; it dispatches the events routed to the channel to overridable handlers
// and offers the sends every channel uses ("request-set", "command", "fetch", raw events).
//
// Channels live as long as the process and serve every session. Handlers and subscription answers run on the
// "Socket Handler Queue"; the sends may be called from any thread and post their emit to that queue, so emits
// leave in the order in which they were posted. The fields are guarded by a lock, so other threads may read
// them.
class Channel {
 public:
  using Json = platform::socketio::Json;
  using Ack = platform::socketio::SocketAckEmitter;

  Channel(ChannelName name, std::weak_ptr<ServiceProvider> services);
  virtual ~Channel() = default;

  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  ChannelName channelName() const { return channelName_; }
  std::string_view wireName() const { return orvanta::wireName(channelName_); }
  std::string_view caseName() const { return orvanta::caseName(channelName_); }

  // Acknowledgement time-out of the "child-subscribe" (0: none) and of "fetch" (0: 2 s), in seconds.
  double timeout() const;
  void setTimeout(double seconds);
  // The subscription's "syncmode" option; kept when a later answer has none.
  std::string syncMode() const;
  // The "options" and "sharedData" of the last subscription answer, when they were dictionaries.
  std::optional<Json> config() const;
  std::optional<Json> initialdata() const;

  // The socket service: registry → transport services → socket slot. A missing registry or transport entry
  // stops the program; an empty socket slot gives null.
  virtual std::shared_ptr<SocketService> socketService() const;

  // An event routed to this channel; `data` still holds the channel name as its first item.
  virtual void handleEvent(const std::string& event, const Json& data, const Ack& ack);
  virtual void childSubscribeHandler(const Json& data);
  virtual void pubEventHandler(const Json& data, const Ack& ack);
  virtual void removedEventHandler(const Json& data, const Ack& ack);
  virtual void configureDataLocally();
  // Whether the channel takes its published events as the server's text (`unparsedPubEventHandler`) instead
  // of `pubEventHandler`: a channel a peer can flood parses them off the network thread, on its own loop.
  virtual bool takesUnparsedPublications() const { return false; }
  // A published event as the server sent it: the JSON array "pub", the channel's wire name, the arguments.
  virtual void unparsedPubEventHandler(const std::string& /*data*/, const Ack& /*ack*/) {}

  // Publishes `values` under `key`: "request-set" [wire name, [key?, values, timestamp, source]], 2 s. Without
  // a timestamp the current time in whole milliseconds since 1970 is sent.
  virtual void requestSet(std::optional<std::string> key,
                          Json values,
                          std::optional<Json> timestamp,
                          std::string source,
                          SocketCompletion completion);
  // "command" [channel, command, arguments], 2 s; without a channel name this channel's wire name.
  virtual void command(std::optional<std::string> channel,
                       std::string command,
                       Json arguments,
                       SocketCompletion completion);
  // `event` [channel, list], 2 s.
  virtual void sendRaw(std::string channel, std::string event, Json list, SocketCompletion completion);
  // "fetch" [wire name, 0]; time-out `timeout()` when above 0, else 2 s.
  virtual void fetch(SocketCompletion completion);

  // The answer to this channel's "child-subscribe".
  void handleSubscribeAck(const Json& data);

 protected:
  // The registry the channel was created with (null when it is gone).
  std::weak_ptr<ServiceProvider> services() const { return services_; }
  // The socket service, stopping the program when it is missing.
  std::shared_ptr<SocketService> requireSocketService() const;

 private:
  const std::weak_ptr<ServiceProvider> services_;
  const ChannelName channelName_;

  mutable std::mutex lock_;
  double timeout_ = 0;
  std::string syncMode_;
  std::optional<Json> config_;
  std::optional<Json> initialdata_;
};

}  // namespace orvanta
