#pragma once

#include <memory>
#include <string>

namespace orvanta {

// The activity recorder's record of a remote shell command (no reply).
class RemoteCommandRecorder {
 public:
  virtual ~RemoteCommandRecorder() = default;
  virtual void logRemoteCommand(const std::string& cli,
                                const std::string& role,
                                const std::string& command,
                                const std::string& details) = 0;
};

// What the shell command needs of the enhanced-logging service: its connection to the recorder, absent
// while there is none.
class RemoteCommandLogging {
 public:
  virtual ~RemoteCommandLogging() = default;
  virtual std::shared_ptr<RemoteCommandRecorder> xpcService() = 0;
};

}  // namespace orvanta
