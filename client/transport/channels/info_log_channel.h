#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// Lines for the session's transcript. It only sends.
class InfoLogChannel final : public Channel {
 public:
  static constexpr std::string_view className = "InfoLogChannel";

  explicit InfoLogChannel(std::weak_ptr<ServiceProvider> services);

  // "logTranscript" with the line; the acknowledgement is printed to standard output as one line.
  void logTranscript(std::string line);
};

}  // namespace orvanta
