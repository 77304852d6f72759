#pragma once

#include <memory>
#include <string_view>

#include "client/framework/services/service_base.h"

namespace orvanta {

class Channel;

// The session's channels: created when the service is initialised, dropped when it is disposed.
class CommunicationService : public virtual Service {
 public:
  // The first channel whose wire name is `wireName` ("chat", "chat_info", ...), or null when there is none.
  virtual std::shared_ptr<Channel> channel(std::string_view wireName) const = 0;
};

}  // namespace orvanta
