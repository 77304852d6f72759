#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/scheduler.h"
#include "client/logging/applogger/application_logger.h"
#include "client/logging/applogger/basic_output_delegate.h"
#include "client/logging/applogger/file_output_delegate.h"
#include "client/logging/applogger/log_entry.h"
#include "client/logging/applogger/os_output_delegate.h"

namespace orvanta {

// Where error entries go to become captured errors of the crash-reporting client. Filled in by the
// crash-report set-up; until one is attached, error entries are not captured.
class CrashReportCapture {
 public:
  virtual ~CrashReportCapture() = default;
  virtual void captureError(std::string_view component, std::string_view message) = 0;
};

// Speaks a brief-log line through the accessibility service. Filled in by the accessibility layer.
class BriefLogAnnouncer {
 public:
  virtual ~BriefLogAnnouncer() = default;
  virtual void announce(const std::string& text) = 0;
};

// The client's logging facade: owns the process's logger (5 s flush) and attaches its outputs:
//   "File"        the log file in the shared support folder, humanReadableTime layout, info, periodic
//   "Backend"     the back-end upload, attached by `setBackendOutputDelegate`, info, periodic
//   "CrashReport" error-level entries handed to the crash-report capture, immediate
// The shared instance also routes the platform layers' log sink into the logger.
class Logging final {
 public:
  struct Options {
    // The log file; none runs without a file output (as when the shared support folder is unavailable).
    std::optional<std::filesystem::path> logFileURL;
    std::shared_ptr<Scheduler> scheduler;
    ApplicationLogger::Now now;
    std::shared_ptr<SystemLog> systemLog;
  };

  // The process-wide instance, made on first use from any thread, exactly once; it lives until the process
  // ends.
  static Logging& shared();

  // An independent facade, for tests and tools; `shared()` is the one the program uses.
  explicit Logging(Options options);
  ~Logging();

  Logging(const Logging&) = delete;
  Logging& operator=(const Logging&) = delete;

  ApplicationLogger& logger() { return *logger_; }

  std::shared_ptr<FileOutputDelegate> fileOutputDelegate() const;
  // The client never makes a system-log output; the agent does, through its own set-up.
  std::shared_ptr<OSOutputDelegate> osOutputDelegate() const;
  std::shared_ptr<LoggerDelegate> backendOutputDelegate() const;
  std::shared_ptr<BasicOutputDelegate> crashReportDelegate() const { return crashReportDelegate_; }

  // Registers the back-end upload output under "Backend" at `info`. Entries already buffered reach it at the
  // next flush.
  void setBackendOutputDelegate(std::shared_ptr<LoggerDelegate> delegate);
  void setCrashReportCapture(std::shared_ptr<CrashReportCapture> capture);
  void setBriefLogAnnouncer(std::shared_ptr<BriefLogAnnouncer> announcer);

  // Command-line level overrides ("fileLogsLevel", "consoleLogsLevel", "externalLogsLevel"): applied only
  // when the output exists and the value parses with parseLogVerbosity. Return whether the level was changed.
  bool overrideFileLogsLevel(std::string_view value);
  bool overrideConsoleLogsLevel(std::string_view value);
  bool overrideExternalLogsLevel(std::string_view value);

  // Hands an entry logged at exactly `error` to the crash-report capture; other levels are ignored.
  void crashReportCallback(const LogEntry& entry);

  // Logs a brief-log line (already localised) at `status`, and has it spoken when `announce` is set.
  void logBrief(std::string localizedMessage, bool announce);
  void logBrief(std::string_view component, std::string localizedMessage, bool announce);

  // Shared support folder + "OV-<dd-MM-yyyy>-<user>-<pid>.log", computed once per process (the date of the
  // first call), or none while the shared support folder is unavailable.
  static std::optional<std::filesystem::path> logFileURL();
  static std::string logFileName(const std::tm& localDate, std::string_view user, pid_t pid);
  // The login name of the effective user, or the numeric id when it has no name.
  static std::string currentUserName();

 private:
  std::unique_ptr<ApplicationLogger> logger_;
  std::shared_ptr<FileOutputDelegate> fileOutputDelegate_;
  std::shared_ptr<BasicOutputDelegate> crashReportDelegate_;

  mutable std::mutex mutex_;
  std::shared_ptr<OSOutputDelegate> osOutputDelegate_;
  std::shared_ptr<LoggerDelegate> backendOutputDelegate_;
  std::shared_ptr<CrashReportCapture> crashReportCapture_;
  std::shared_ptr<BriefLogAnnouncer> briefLogAnnouncer_;
};

// "HH:mm:ss.SSS" of the entry's time (local, 24-hour), one blank, then the message unchanged.
std::string timestampedMessage(const LogEntry& entry);

}  // namespace orvanta
