#include "client/transport/channels/info_log_channel.h"

#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

InfoLogChannel::InfoLogChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::InfoLog, std::move(services)) {}

void InfoLogChannel::logTranscript(std::string line) {
  command(std::nullopt, "logTranscript", Json(std::move(line)), [](const Json& items) {
    // The server's acknowledgement is for whoever reads the log: raw on the terminal it told a person nothing.
    Logging::shared().logger().debug("info_log", "logTranscript acknowledged: " + items.dump());
  });
}

}  // namespace orvanta
