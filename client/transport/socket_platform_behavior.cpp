#include "client/transport/socket_platform_behavior.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/transport/socket_log_mask.h"

namespace orvanta {
namespace {

using platform::socketio::Json;

constexpr std::string_view kComponent = "Socket Service";
constexpr std::string_view kNoAck = "NO ACK";

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

const Json* firstItem(const Json& answer) {
  if (answer.is_array() && !answer.empty())
    return &answer[0];
  return nullptr;
}

// A whole number read from a JSON number (1, 1.0); Booleans are not numbers here.
std::optional<int64_t> integerOf(const Json& value) {
  if (value.is_number_integer())
    return value.is_number_unsigned()
               ? (value.get<uint64_t>() > INT64_MAX
                      ? std::nullopt
                      : std::optional<int64_t>(static_cast<int64_t>(value.get<uint64_t>())))
               : std::optional<int64_t>(value.get<int64_t>());
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (number >= -9.2e18 && number <= 9.2e18 && number == static_cast<double>(static_cast<int64_t>(number)))
      return static_cast<int64_t>(number);
  }
  return std::nullopt;
}

const Json* member(const Json* object, std::string_view key) {
  if (!object || !object->is_object())
    return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

// The answer's "success" equals 1, as a number or as true.
bool successIsOne(const Json* first) {
  const Json* success = member(first, "success");
  if (!success)
    return false;
  if (success->is_boolean())
    return success->get<bool>();
  auto number = integerOf(*success);
  return number && *number == 1;
}

}  // namespace

const SocketPlatformBehavior& SocketPlatformBehavior::of(SessionPlatform platform) {
  static const RSSocketPlatformBehavior rs;
  static const LiveSocketPlatformBehavior live;
  if (platform == SessionPlatform::live)
    return live;
  return rs;
}

// ---- Remote Support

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
  logger().debug(kComponent, "RS child-connect payload: " + maskedForLog(payload));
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

// ---- Live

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
  logger().info(kComponent, "Live child-connect: authToken=" + std::string(present ? "present" : "empty") +
                                ", payload keys: " + list);
  logger().debug(kComponent, "Live child-connect full payload: " + maskedForLog(payload));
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
    logger().info(kComponent,
                  "Live child-connect: received NO ACK but treating as success (server may have accepted)");
    success = true;
  } else {
    success = successIsOne(first);
  }
  const std::string errorText = error ? maskedForLog(*error) : std::string("nil");
  logger().info(kComponent,
                "Live child-connect response: success=" + std::string(!code && success ? "true" : "false") +
                    ", errorCode=" + (code ? "Optional(" + std::to_string(*code) + ")" : "nil") +
                    ", raw=" + maskedForLog(answer));

  if (code && (*code == 4043 || *code == 4044)) {
    logger().warning(kComponent, "Live child-connect rejected with code " + std::to_string(*code) +
                                     "; treating as connection failure. Response: " + errorText);
    delegate.failConnection(SocketDisconnectReason::roomUnavailable);
    return;
  }
  if (code && *code == 40310) {
    logger().info(kComponent,
                  "Live: Permission from host required (40310). Waiting for host to grant entry...");
    delegate.beginLiveKnockWait();
    return;
  }
  if (code || !success) {
    logger().warning(kComponent,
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
    logger().info(kComponent, "Live renegotiate: host granted entry, retrying child-connect");
    target->liveEntryGranted();
  });
  socket.on("dropping", [delegate](const Json&, const platform::socketio::SocketAckEmitter&) {
    auto target = delegate.lock();
    if (!target)
      return;
    logger().info(kComponent, "Live dropping: host denied entry");
    target->liveEntryDenied();
  });
}

}  // namespace orvanta
