#include "client/media/placeholder_media_service.h"

#include "client/logging/logging.h"

namespace orvanta {

PlaceholderMediaService::PlaceholderMediaService() {
  Logging::shared().logger().warning("Media Service",
                                     "Screen sharing is not built yet: no screen can be streamed.");
}

}  // namespace orvanta
