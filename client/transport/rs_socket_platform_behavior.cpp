#include "client/transport/rs_socket_platform_behavior.h"

#include <string>
#include <utility>

#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/transport/join_answer.h"
#include "client/transport/socket_log_mask.h"

namespace orvanta {
namespace {

using join_answer::firstItem;
using join_answer::integerOf;
using join_answer::member;
using join_answer::successIsOne;
using platform::socketio::Json;

constexpr std::string_view kRsSocketPlatformBehaviorComponent = "Socket Service";

ApplicationLogger& rsSocketPlatformBehaviorLogger() {
  return Logging::shared().logger();
}

}  // namespace

Json RSSocketPlatformBehavior::joinPayload(const SocketAuthPayload::RemoteSupport& auth,
                                           const std::optional<std::string>& reconnectToken,
                                           const std::optional<std::string>& overrideToken) {
  Json payload = Json::object();
  payload["host_auth_token"] = auth.hostAuthToken;
  payload["host"] = true;
  payload["meeting_start_time"] = auth.meetingStartTime;
  payload["reconnect_token"] = reconnectToken.value_or("");
  if (overrideToken)
    payload["override_token"] = *overrideToken;
  if (auth.deviceCerts)
    payload["deviceCertificates"] = *auth.deviceCerts;
  return payload;
}

void RSSocketPlatformBehavior::emitChildConnect(platform::socketio::SocketIoConnection& socket,
                                                const Json& payload,
                                                double timeout,
                                                platform::socketio::SocketAckCallback completion) const {
  rsSocketPlatformBehaviorLogger().debug(kRsSocketPlatformBehaviorComponent,
                                         "RS child-connect payload: " + maskedForLog(payload));
  socket.emitWithAck("child-connect", Json::array({payload}), std::chrono::duration<double>(timeout),
                     std::move(completion));
}

void RSSocketPlatformBehavior::handleChildConnectResponse(const Json& answer,
                                                          const SocketConnectionParams&,
                                                          bool resetOnTimeout,
                                                          SocketPlatformBehaviorDelegate& delegate) const {
  const Json* first = firstItem(answer);
  if (const Json* codeItem = member(first, "code")) {
    auto code = integerOf(*codeItem);
    if (codeItem->is_number_integer() && code && (*code == 4043 || *code == 4044)) {
      delegate.forceEndSession(localized("LoginConnectionError") + "\n(" + localized("ErrorCode") + ":" +
                               std::to_string(*code) + ")");
      return;
    }
  }
  if (!resetOnTimeout || successIsOne(first))
    delegate.handleJoined(answer);
  else
    delegate.failConnection(SocketDisconnectReason::roomUnavailable);
}

}  // namespace orvanta
