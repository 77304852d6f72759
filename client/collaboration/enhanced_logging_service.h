#pragma once

#include <string>

#include "client/framework/services/service_base.h"

namespace orvanta {

// The connection to the activity recorder.
class EnhancedLoggingService : public virtual Service {
 public:
  // Records one remote command in the activity log while the recorder is connected; nothing happens without a
  // connection (the default, for services that never have one).
  virtual void logRemoteCommand(const std::string& cli,
                                const std::string& role,
                                const std::string& command,
                                const std::string& details) {
    (void)cli;
    (void)role;
    (void)command;
    (void)details;
  }
};

}  // namespace orvanta
