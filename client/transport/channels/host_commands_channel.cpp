#include "client/transport/channels/host_commands_channel.h"

#include <string>
#include <utility>

#include "base/raw_values.h"
#include "client/framework/models/session_model.h"
#include "client/logging/logging.h"
#include "client/transport/channels/registry_readers.h"

namespace orvanta {

namespace {

constexpr std::string_view kHostCommandsChannelComponent = "HostCommands Channel";

}  // namespace

std::string_view failoverReasonText(StreamFailoverReason reason) {
  return rawValueIn(kStreamFailoverReasonTexts, reason);
}

HostCommandsChannel::HostCommandsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::HostCommands, std::move(services)) {}

void HostCommandsChannel::childSubscribeHandler(const Json& data) {
  Channel::childSubscribeHandler(data);
  command(std::nullopt, "hostTimeout", Json(kHostTimeoutMilliseconds), {});
}

Channel::Json HostCommandsChannel::streamStartedArguments(TransportModel::StreamingTransportType type,
                                                          std::optional<StreamFailoverReason> reason) {
  Json arguments = Json::object();
  arguments["streamType"] = std::string(TransportModel::rawValue(type));
  if (reason)
    arguments["failoverReason"] = std::string(failoverReasonText(*reason)) + ")";
  return arguments;
}

void HostCommandsChannel::streamStarted(std::optional<StreamFailoverReason> reason) {
  const auto transport = channel_registry::model<TransportModel>(services());
  if (!transport)
    return;
  Logging::shared().logger().info(
      kHostCommandsChannelComponent,
      "streamStarted type: " + std::string(TransportModel::rawValue(transport->type)) + ")");
  command(std::nullopt, "streamStarted", streamStartedArguments(transport->type, reason), {});
  if (auto observer = streamStartedObserver_.get())
    observer();
}

void HostCommandsChannel::sendEndMeeting(SocketCompletion completion) {
  const auto session = channel_registry::model<SessionModel>(services());
  const bool live =
      session && session->sessionConfig && session->sessionConfig->platform == SessionPlatform::live;
  command(live ? std::optional<std::string>("commands") : std::nullopt, "endMeeting", Json(true),
          std::move(completion));
}

}  // namespace orvanta
