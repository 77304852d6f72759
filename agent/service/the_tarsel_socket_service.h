#pragma once

#include <optional>
#include <string>

#include "client/framework/services/service_base.h"

namespace tarsel {

// The agent's socket connection to the service. Created without connection; nothing connects until the agent
// loop asks. `id` is the identifier of the current connection, none while disconnected (so far it never
// connects: the connection and its protocol come with the socket work).
class TheTarselSocketService final : public orvanta::ServiceBase {
 public:
  std::optional<std::string> id() const { return std::nullopt; }
};

}  // namespace tarsel
