#include "client/transport/live_socket_platform_behavior.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

constexpr std::string_view kNoAck = "NO ACK";
constexpr std::string_view kLiveSocketPlatformBehaviorComponent = "Socket Service";

ApplicationLogger& liveSocketPlatformBehaviorLogger() {
  return Logging::shared().logger();
}

}  // namespace

Json LiveSocketPlatformBehavior::joinPayload(const SocketAuthPayload::Live& auth,
                                             const std::string& authToken) {
  Json payload = Json::object();
  payload["device_id"] = auth.deviceId;
  payload["user"] = Json{{"name", auth.deviceId}};
  payload["client_app"] = Json{{"type", "native"}, {"name", "ZaveduvEdavaz-eveZO"}};
  payload["host"] = true;
  if (!authToken.empty())
    payload["credential"] = Json{{"auth_token", authToken}};
  return payload;
}

void LiveSocketPlatformBehavior::emitChildConnect(platform::socketio::SocketIoConnection& socket,
                                                  const Json& payload,
                                                  double timeout,
                                                  platform::socketio::SocketAckCallback completion) const {
  std::vector<std::string> keys;
  if (payload.is_object())
    for (auto it = payload.begin(); it != payload.end(); ++it)
      keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  std::string list = "[";
  for (std::size_t i = 0; i < keys.size(); ++i)
    list += (i ? ", \"" : "\"") + keys[i] + "\"";
  list += "]";
  const bool present = payload.is_object() && payload.contains("credential");
  liveSocketPlatformBehaviorLogger().info(
      kLiveSocketPlatformBehaviorComponent,
      "Live child-connect: authToken=" + std::string(present ? "present" : "empty") +
          ", payload keys: " + list);
  liveSocketPlatformBehaviorLogger().debug(kLiveSocketPlatformBehaviorComponent,
                                           "Live child-connect full payload: " + maskedForLog(payload));
  socket.emitWithAck("child-connect", Json::array({payload, Json{{"reconnect", true}}}),
                     std::chrono::duration<double>(timeout), std::move(completion));
}

void LiveSocketPlatformBehavior::handleChildConnectResponse(const Json& answer,
                                                            const SocketConnectionParams&,
                                                            bool resetOnTimeout,
                                                            SocketPlatformBehaviorDelegate& delegate) const {
  const Json* first = firstItem(answer);
  const Json* error = member(first, "error");
  std::optional<int64_t> code;
  if (const Json* codeItem = member(error, "code"); codeItem && codeItem->is_number_integer())
    code = integerOf(*codeItem);

  bool success = false;
  if (first && first->is_string() && first->get_ref<const std::string&>() == kNoAck) {
    liveSocketPlatformBehaviorLogger().info(
        kLiveSocketPlatformBehaviorComponent,
        "Live child-connect: received NO ACK but treating as success (server may have accepted)");
    success = true;
  } else {
    success = successIsOne(first);
  }
  const std::string errorText = error ? maskedForLog(*error) : std::string("nil");
  liveSocketPlatformBehaviorLogger().info(
      kLiveSocketPlatformBehaviorComponent,
      "Live child-connect response: success=" + std::string(!code && success ? "true" : "false") +
          ", errorCode=" + (code ? "Optional(" + std::to_string(*code) + ")" : "nil") +
          ", raw=" + maskedForLog(answer));

  if (code && (*code == 4043 || *code == 4044)) {
    liveSocketPlatformBehaviorLogger().warning(
        kLiveSocketPlatformBehaviorComponent, "Live child-connect rejected with code " +
                                                  std::to_string(*code) +
                                                  "; treating as connection failure. Response: " + errorText);
    delegate.failConnection(SocketDisconnectReason::roomUnavailable);
    return;
  }
  if (code && *code == 40310) {
    liveSocketPlatformBehaviorLogger().info(
        kLiveSocketPlatformBehaviorComponent,
        "Live: Permission from host required (40310). Waiting for host to grant entry...");
    delegate.beginLiveKnockWait();
    return;
  }
  if (code || !success) {
    liveSocketPlatformBehaviorLogger().warning(
        kLiveSocketPlatformBehaviorComponent,
        "Live child-connect failed. Error code: " + std::to_string(code.value_or(-1)) +
            ", payload: " + errorText + ", full response: " + maskedForLog(answer));
  }
  if (!resetOnTimeout || success)
    delegate.handleJoined(answer);
  else
    delegate.failConnection(SocketDisconnectReason::roomUnavailable);
}

void LiveSocketPlatformBehavior::registerPlatformHandlers(
    platform::socketio::SocketIoConnection& socket,
    std::weak_ptr<SocketPlatformBehaviorDelegate> delegate) const {
  socket.on("renegotiate", [delegate](const Json&, const platform::socketio::SocketAckEmitter&) {
    auto target = delegate.lock();
    if (!target || !target->waitingForLiveKnockPermission())
      return;
    liveSocketPlatformBehaviorLogger().info(kLiveSocketPlatformBehaviorComponent,
                                            "Live renegotiate: host granted entry, retrying child-connect");
    target->liveEntryGranted();
  });
  socket.on("dropping", [delegate](const Json&, const platform::socketio::SocketAckEmitter&) {
    auto target = delegate.lock();
    if (!target)
      return;
    liveSocketPlatformBehaviorLogger().info(kLiveSocketPlatformBehaviorComponent,
                                            "Live dropping: host denied entry");
    target->liveEntryDenied();
  });
}

}  // namespace orvanta
