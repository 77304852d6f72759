#include "client/logging/applogger/system_log.h"

#include <errno.h>
#include <sys/uio.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <mutex>
#include <set>

namespace orvanta {
namespace {

int priorityOf(SystemLogType type) {
  switch (type) {
    case SystemLogType::info:
      return LOG_INFO;
    case SystemLogType::debug:
      return LOG_DEBUG;
    case SystemLogType::error:
      return LOG_ERR;
    case SystemLogType::fault:
      return LOG_CRIT;
  }
  return LOG_ERR;
}

class JournalHandle final : public SystemLogHandle {
 public:
  JournalHandle(const std::string& subsystem, const std::string& category)
      : identifierField_("SYSLOG_IDENTIFIER=" + subsystem), componentField_("COMPONENT=" + category) {}

  void write(SystemLogType type, std::string_view text) override {
    std::string message = "MESSAGE=";
    message.append(text);
    std::string priority = "PRIORITY=" + std::to_string(priorityOf(type));
    iovec fields[] = {
        {message.data(), message.size()},
        {priority.data(), priority.size()},
        {const_cast<char*>(identifierField_.data()), identifierField_.size()},
        {const_cast<char*>(componentField_.data()), componentField_.size()},
    };
    sd_journal_sendv(fields, 4);
  }

 private:
  const std::string identifierField_;
  const std::string componentField_;
};

// syslog keeps the identifier pointer given to openlog, so every identifier ever used stays alive here.
std::mutex& syslogMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

const char* keptIdentifier(const std::string& subsystem) {
  static auto* identifiers = new std::set<std::string>;
  return identifiers->insert(subsystem).first->c_str();
}

class SyslogHandle final : public SystemLogHandle {
 public:
  explicit SyslogHandle(const std::string& subsystem) {
    std::lock_guard lock(syslogMutex());
    identifier_ = keptIdentifier(subsystem);
  }

  void write(SystemLogType type, std::string_view text) override {
    std::lock_guard lock(syslogMutex());
    openlog(identifier_, LOG_PID, LOG_USER);
    syslog(priorityOf(type), "%.*s", static_cast<int>(text.size()), text.data());
  }

 private:
  const char* identifier_ = nullptr;
};

class PlatformSystemLog final : public SystemLog {
 public:
  PlatformSystemLog() : journal_(access("/run/systemd/journal/socket", W_OK) == 0) {}

  std::shared_ptr<SystemLogHandle> handle(std::string subsystem, std::string category) override {
    if (journal_)
      return std::make_shared<JournalHandle>(subsystem, category);
    // syslog has no fields; the category is already part of the formatted text of the module's layouts.
    return std::make_shared<SyslogHandle>(subsystem);
  }

 private:
  const bool journal_;
};

}  // namespace

std::shared_ptr<SystemLog> SystemLog::platform() {
  static auto* log = new std::shared_ptr<SystemLog>(std::make_shared<PlatformSystemLog>());
  return *log;
}

std::string SystemLog::programIdentifier() {
  return program_invocation_short_name ? program_invocation_short_name : "";
}

}  // namespace orvanta
