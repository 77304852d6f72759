#include "client/transport/channels/info_log_channel.h"

#include <cstdio>
#include <utility>

namespace orvanta {

InfoLogChannel::InfoLogChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::InfoLog, std::move(services)) {}

void InfoLogChannel::logTranscript(std::string line) {
  command(std::nullopt, "logTranscript", Json(std::move(line)), [](const Json& items) {
    std::printf("%s\n", items.dump().c_str());
    std::fflush(stdout);
  });
}

}  // namespace orvanta
