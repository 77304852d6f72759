#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/framework/models/session_model.h"
#include "client/framework/models/session_platform.h"

namespace orvanta {

// What the join handshake is built from. The tokens that change during a connection (reconnect and override
// token) are read from the socket service at every join; the values here are fixed when the connection
// starts.
struct SocketAuthPayload {
  struct RemoteSupport {
    std::string hostAuthToken;
    // Milliseconds since 1970: the session data's "meeting_start_time", else the time of the start.
    int64_t meetingStartTime;
    std::optional<std::string> reconnectToken;
    std::optional<std::string> overrideToken;
    std::optional<std::vector<std::string>> deviceCerts;

    bool operator==(const RemoteSupport&) const = default;
  };
  struct Live {
    std::string deviceId;
    std::string authToken;

    bool operator==(const Live&) const = default;
  };

  std::variant<RemoteSupport, Live> value;

  bool operator==(const SocketAuthPayload&) const = default;
};

// The parameters of one connection of the session socket.
struct SocketConnectionParams {
  std::string endpoint;
  // The session ID; the socket joins "/" + namespace.
  std::string nameSpace;
  SessionPlatform platform = SessionPlatform::remoteSupport;
  SocketAuthPayload authPayload;

  bool operator==(const SocketConnectionParams&) const = default;

  // The socket service's tokens at the moment the parameters are built.
  struct CurrentTokens {
    std::optional<std::string> reconnectToken;
    std::optional<std::string> overrideToken;
    std::optional<std::vector<std::string>> deviceCerts;
  };

  // None when the model lacks the connection information, the session ID or the endpoint (each logged under
  // "Socket Params"). `nowMilliseconds` gives the start time when the session data has none.
  static std::optional<SocketConnectionParams> from(const SessionModel& model,
                                                    const CurrentTokens& tokens,
                                                    const std::function<int64_t()>& nowMilliseconds);
};

// "Remote Support (RS)" or "Live".
std::string_view platformName(SessionPlatform platform);

}  // namespace orvanta
