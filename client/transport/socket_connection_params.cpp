#include "client/transport/socket_connection_params.h"

#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kSocketConnectionParamsComponent = "Socket Params";

}  // namespace

std::string_view platformName(SessionPlatform platform) {
  return platform == SessionPlatform::live ? "Live" : "Remote Support (RS)";
}

std::optional<SocketConnectionParams> SocketConnectionParams::from(
    const SessionModel& model,
    const CurrentTokens& tokens,
    const std::function<int64_t()>& nowMilliseconds) {
  auto& logger = Logging::shared().logger();
  if (!model.connectionInfo || !model.sessionID || model.sessionID->empty()) {
    logger.warning(kSocketConnectionParamsComponent,
                   "SocketConnectionParams.from: connectionInfo or sessionID/namespace missing");
    return std::nullopt;
  }
  const SessionConnectionInfo& info = *model.connectionInfo;
  if (info.endpoint.empty()) {
    logger.warning(kSocketConnectionParamsComponent, "SocketConnectionParams.from: endpoint is empty");
    return std::nullopt;
  }
  SocketConnectionParams params;
  params.endpoint = info.endpoint;
  params.nameSpace = *model.sessionID;
  params.platform = info.platform;
  if (info.platform == SessionPlatform::live) {
    SocketAuthPayload::Live live;
    live.deviceId = info.deviceId;
    if (model.sessionData && model.sessionData->hostAuthToken)
      live.authToken = *model.sessionData->hostAuthToken;
    else if (tokens.reconnectToken)
      live.authToken = *tokens.reconnectToken;
    params.authPayload.value = std::move(live);
  } else {
    SocketAuthPayload::RemoteSupport rs;
    rs.hostAuthToken = info.hostAuthToken;
    rs.meetingStartTime = model.sessionData && model.sessionData->meeting_start_time
                              ? *model.sessionData->meeting_start_time
                              : nowMilliseconds();
    rs.reconnectToken = tokens.reconnectToken;
    rs.overrideToken = tokens.overrideToken;
    rs.deviceCerts = tokens.deviceCerts;
    params.authPayload.value = std::move(rs);
  }
  return params;
}

}  // namespace orvanta
