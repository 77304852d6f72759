#include "client/transport/channels/channel.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "client/framework/services/service_base.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"
#include "client/transport/channels/programming_error.h"
#include "client/transport/channels/transport_services.h"

namespace orvanta {
namespace {

ApplicationLogger& channelLogger() {
  return Logging::shared().logger();
}

int64_t channelNowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Channel::Channel(ChannelName name, std::weak_ptr<ServiceProvider> services)
    : services_(std::move(services)), channelName_(name) {
  channelLogger().info(wireName(), "Init '" + std::string(caseName()) + "' channel");
}

double Channel::timeout() const {
  std::lock_guard guard(lock_);
  return timeout_;
}

void Channel::setTimeout(double seconds) {
  std::lock_guard guard(lock_);
  timeout_ = seconds;
}

std::string Channel::syncMode() const {
  std::lock_guard guard(lock_);
  return syncMode_;
}

std::optional<Channel::Json> Channel::config() const {
  std::lock_guard guard(lock_);
  return config_;
}

std::optional<Channel::Json> Channel::initialdata() const {
  std::lock_guard guard(lock_);
  return initialdata_;
}

std::shared_ptr<SocketService> Channel::socketService() const {
  const std::string name(caseName());
  auto provider = services_.lock();
  auto services = provider ? provider->services() : nullptr;
  if (!services) {
    // The program is ending: the registry went first, and an event or a request of a loop still running
    // reached the channel after it. Nothing can be sent or answered any more.
    channelLogger().warning(wireName(), "Channel " + name + ": the service registry is gone; nothing is sent.");
    return nullptr;
  }
  auto transport = services->transport();
  if (!transport)
    stopOnProgrammingError(wireName(), "Channel " + name + ": the registry has no transport services.");
  return transport->socket();
}

// Null only while the program ends (see socketService); a missing transport or socket is a programming error.
std::shared_ptr<SocketService> Channel::requireSocketService() const {
  {
    auto provider = services_.lock();
    if (!provider || !provider->services())
      return socketService();
  }
  auto socket = socketService();
  if (!socket)
    stopOnProgrammingError(wireName(),
                           "Channel " + std::string(caseName()) + ": there is no socket service.");
  return socket;
}

void Channel::handleEvent(const std::string& event, const Json& data, const Ack& ack) {
  auto socket = requireSocketService();
  if (!socket)
    return;
  channelLogger().debug(wireName(), "[Ws][In][" + socket->wsSessionId() + "] Channel " +
                                        std::string(caseName()) + " Event: " + event);
  if (event == orvanta::wireName(ServerEvent::publish)) {
    pubEventHandler(data, ack);
  } else if (event == orvanta::wireName(ServerEvent::removed)) {
    removedEventHandler(data, ack);
  } else if (event == orvanta::wireName(ServerEvent::add)) {
    if (channelLogger().isEnabled(LoggerVerbosity::debug))
      channelLogger().debug(wireName(), "Add Event Handler: " + data.dump());
  }
}

void Channel::childSubscribeHandler(const Json& data) {
  channelLogger().debug(wireName(), "Child Subscribe Handler: " + data.dump());
}

// The dumps are built only when a debug line is read: a peer can publish far faster than a log is written.
void Channel::pubEventHandler(const Json& data, const Ack&) {
  if (channelLogger().isEnabled(LoggerVerbosity::debug))
    channelLogger().debug(wireName(), "Pub Event Handler: " + data.dump());
}

void Channel::removedEventHandler(const Json& data, const Ack&) {
  if (channelLogger().isEnabled(LoggerVerbosity::debug))
    channelLogger().debug(wireName(), "Removed Event Handler: " + data.dump());
}

void Channel::configureDataLocally() {
  std::optional<std::string> mode;
  {
    std::lock_guard guard(lock_);
    if (config_ && config_->contains("syncmode") && (*config_)["syncmode"].is_string()) {
      syncMode_ = (*config_)["syncmode"].get<std::string>();
      mode = syncMode_;
    }
  }
  if (mode)
    channelLogger().debug(wireName(), "Configure Data Locally: " + *mode);
  else
    channelLogger().debug(wireName(), "No syncmode in config (Live or unexpected response), skipping");
}

void Channel::handleSubscribeAck(const Json& data) {
  const std::string name(caseName());
  channelLogger().debug(wireName(), "Channel " + name + " subscribed");
  channelLogger().debug(wireName(), "Channel " + name + ": " + data.dump());
  const std::size_t count = data.is_array() ? data.size() : 1;
  if (count < 2) {
    channelLogger().info(wireName(), "Channel " + name +
                                         " got unexpected response (count=" + std::to_string(count) +
                                         "), skipping config and childSubscribeHandler");
    return;
  }
  {
    std::lock_guard guard(lock_);
    config_.reset();
    initialdata_.reset();
    const Json& answer = data[1];
    if (answer.is_object()) {
      if (auto options = answer.find("options"); options != answer.end() && options->is_object())
        config_ = *options;
      if (auto shared = answer.find("sharedData"); shared != answer.end() && shared->is_object())
        initialdata_ = *shared;
    }
  }
  configureDataLocally();
  channelLogger().debug(wireName(), "Channel subscribe " + name);
  childSubscribeHandler(data);
}

void Channel::requestSet(std::optional<std::string> key,
                         Json values,
                         std::optional<Json> timestamp,
                         std::string source,
                         SocketCompletion completion) {
  auto socket = requireSocketService();
  if (!socket)
    return;
  const std::string sessionId = socket->wsSessionId();
  CustomData data{key, std::move(values), timestamp ? std::move(*timestamp) : Json(channelNowMilliseconds()),
                  std::move(source)};
  socket->performOnSocketQueue([socket, wire = std::string(wireName()), data = std::move(data),
                                completion = std::move(completion)]() mutable {
    socket->emitRequestSet(wire, std::move(data), std::move(completion));
  });
  channelLogger().debug(
      wireName(), "[Ws][Out][" + sessionId + "] Request Key: " + (key ? *key : std::string("'is nil'")));
}

void Channel::command(std::optional<std::string> channel,
                      std::string command,
                      Json arguments,
                      SocketCompletion completion) {
  auto socket = requireSocketService();
  if (!socket)
    return;
  const std::string sessionId = socket->wsSessionId();
  std::string target = channel ? std::move(*channel) : std::string(wireName());
  if (socket->hasSocketManager()) {
    socket->performOnSocketQueue([socket, target = std::move(target), command = std::move(command),
                                  arguments = std::move(arguments), completion = std::move(completion)] {
      socket->emitCommand(target, command, arguments, completion);
    });
  }
  channelLogger().debug(wireName(), "[Ws][Out][" + sessionId + "] Command");
}

void Channel::sendRaw(std::string channel, std::string event, Json list, SocketCompletion completion) {
  auto socket = requireSocketService();
  if (!socket)
    return;
  const std::string sessionId = socket->wsSessionId();
  const std::string component = channel;
  const std::string line = "[Ws][Out][" + sessionId + "] Send Raw: " + event;
  if (socket->hasSocketManager()) {
    socket->performOnSocketQueue(
        [socket, channel = std::move(channel), event = std::move(event), list = std::move(list),
         completion = std::move(completion)] { socket->emitRaw(event, channel, list, completion); });
  }
  channelLogger().debug(component, line);
}

void Channel::fetch(SocketCompletion completion) {
  auto socket = requireSocketService();
  if (!socket)
    return;
  if (!socket->hasSocketManager())
    return;
  socket->performOnSocketQueue(
      [socket, wire = std::string(wireName()), timeout = timeout(), completion = std::move(completion)] {
        socket->emitFetch(wire, 0, completion, timeout);
      });
}

}  // namespace orvanta
