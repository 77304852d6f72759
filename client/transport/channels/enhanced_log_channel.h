#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "client/transport/channels/channel.h"

namespace orvanta {

// Chunks of the activity recording, uploaded as the command "uploadChunkedData".
class EnhancedLogChannel final : public Channel {
 public:
  static constexpr std::string_view className = "EnhancedLogChannel";
  static constexpr const char* kLogComponent = "Enhanced Logging Service";

  explicit EnhancedLogChannel(std::weak_ptr<ServiceProvider> services);

  // Sends {"data": events, "isLastChunk": flag} and reports whether the server acknowledged it within 2 s
  // (anything but "NO ACK" counts). An upload that cannot be sent at all (no socket client) reports false at
  // once, so the recorder keeps the events and goes on.
  void uploadChunk(std::vector<Json> events, bool isLastChunk, std::function<void(bool success)> completion);
};

}  // namespace orvanta
