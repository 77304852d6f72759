#include "client/logging/applogger/system_log.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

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

// The syslog protocol over the local datagram socket, as the C library's syslog() speaks it ("<priority>Mmm dd
// hh:mm:ss identifier[pid]: message", facility user), but to a socket path of our choosing and without the C
// library's process-wide identifier.
class SyslogHandle final : public SystemLogHandle {
 public:
  SyslogHandle(std::string subsystem, std::string socketPath)
      : identifier_(std::move(subsystem)), socketPath_(std::move(socketPath)) {}

  void write(SystemLogType type, std::string_view text) override {
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%b %e %H:%M:%S", &local);
    std::string record = "<" + std::to_string(LOG_USER | priorityOf(type)) + ">" + stamp + " " + identifier_ +
                         "[" + std::to_string(getpid()) + "]: ";
    record.append(text);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof(address.sun_path))
      return;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      return;
    // Non-blocking: a full or absent system log loses the record rather than stalling the program.
    (void)sendto(fd, record.data(), record.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                 sizeof(address));
    close(fd);
  }

 private:
  const std::string identifier_;
  const std::string socketPath_;
};

class PlatformSystemLog final : public SystemLog {
 public:
  PlatformSystemLog(const std::string& journalSocket, std::string syslogSocket)
      : journal_(access(journalSocket.c_str(), W_OK) == 0), syslogSocket_(std::move(syslogSocket)) {}

  std::shared_ptr<SystemLogHandle> handle(std::string subsystem, std::string category) override {
    if (journal_)
      return std::make_shared<JournalHandle>(subsystem, category);
    // syslog has no fields; the category is already part of the formatted text of the module's layouts.
    return std::make_shared<SyslogHandle>(std::move(subsystem), syslogSocket_);
  }

 private:
  const bool journal_;
  const std::string syslogSocket_;
};

}  // namespace

std::shared_ptr<SystemLog> SystemLog::platform() {
  static auto* log = new std::shared_ptr<SystemLog>(platform("/run/systemd/journal/socket", "/dev/log"));
  return *log;
}

std::shared_ptr<SystemLog> SystemLog::platform(const std::string& journalSocket,
                                               const std::string& syslogSocket) {
  return std::make_shared<PlatformSystemLog>(journalSocket, syslogSocket);
}

std::string SystemLog::programIdentifier() {
  return program_invocation_short_name ? program_invocation_short_name : "";
}

}  // namespace orvanta
