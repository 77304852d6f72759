#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orvanta {

// The kinds of system-log record the logging module writes.
enum class SystemLogType { info, debug, error, fault };

// A writer bound to one subsystem and one category.
class SystemLogHandle {
 public:
  virtual ~SystemLogHandle() = default;
  virtual void write(SystemLogType type, std::string_view text) = 0;
};

// The machine's system log. The platform one writes to journald, with the subsystem as SYSLOG_IDENTIFIER and
// the category in a field of its own (COMPONENT), and to syslog where there is no journal.
class SystemLog {
 public:
  virtual ~SystemLog() = default;
  virtual std::shared_ptr<SystemLogHandle> handle(std::string subsystem, std::string category) = 0;

  static std::shared_ptr<SystemLog> platform();
  // The same writers on other sockets: the journal when `journalSocket` is writable, else syslog records
  // sent to `syslogSocket`. For tests.
  static std::shared_ptr<SystemLog> platform(const std::string& journalSocket,
                                             const std::string& syslogSocket);
  // The program's name, standing in for an application identifier where a subsystem is needed.
  static std::string programIdentifier();
};

}  // namespace orvanta
