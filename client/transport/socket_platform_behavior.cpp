#include "client/transport/socket_platform_behavior.h"

#include "client/transport/live_socket_platform_behavior.h"
#include "client/transport/rs_socket_platform_behavior.h"

namespace orvanta {

const SocketPlatformBehavior& SocketPlatformBehavior::of(SessionPlatform platform) {
  static const RSSocketPlatformBehavior rs;
  static const LiveSocketPlatformBehavior live;
  if (platform == SessionPlatform::live)
    return live;
  return rs;
}

}  // namespace orvanta
