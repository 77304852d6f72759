#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <string>

#include "platform/awake/sleep_inhibitor.h"
#include "base/log/log.h"

namespace platform::awake {
namespace {

constexpr std::string_view kSleepInhibitorLogindComponent = "Awake";

class FdHold final : public AwakeHold {
 public:
  explicit FdHold(int fd) : fd_(fd) {}
  ~FdHold() override { ::close(fd_); }

 private:
  int fd_;
};

class LogindSleepInhibitor final : public SleepInhibitor {
 public:
  explicit LogindSleepInhibitor(std::string who) : who_(std::move(who)) {}

  std::unique_ptr<AwakeHold> hold(const std::string& why) override {
    sd_bus* bus = nullptr;
    int result = sd_bus_open_system(&bus);
    if (result < 0) {
      platform::log(LogLevel::warning, kSleepInhibitorLogindComponent, "No system bus for a sleep inhibitor");
      return nullptr;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    result = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss",
                                "sleep:idle", who_.c_str(), why.c_str(), "block");
    std::unique_ptr<AwakeHold> held;
    if (result < 0) {
      platform::log(LogLevel::warning, kSleepInhibitorLogindComponent,
                    std::string("logind refused the sleep inhibitor: ") +
                        (error.message ? error.message : "no answer"));
    } else {
      int fd = -1;
      // The message owns its descriptor: keep a duplicate.
      if (sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) {
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (own >= 0)
          held = std::make_unique<FdHold>(own);
      }
      if (!held)
        platform::log(LogLevel::warning, kSleepInhibitorLogindComponent,
                      "logind's sleep inhibitor answer held no descriptor");
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return held;
  }

 private:
  std::string who_;
};

}  // namespace

std::shared_ptr<SleepInhibitor> makeLogindSleepInhibitor(std::string who) {
  return std::make_shared<LogindSleepInhibitor>(std::move(who));
}

}  // namespace platform::awake
