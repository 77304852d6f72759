#include "client/logging/logging.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/path_utilities.h"
#include "client/logging/applogger/log_entry_formatter.h"
#include "base/log/log.h"

namespace orvanta {
namespace {

constexpr std::string_view kLoggingComponent = "Logging";

LoggerVerbosity fromPlatformLevel(platform::LogLevel level) {
  switch (level) {
    case platform::LogLevel::error:
      return LoggerVerbosity::error;
    case platform::LogLevel::warning:
      return LoggerVerbosity::warning;
    case platform::LogLevel::info:
      return LoggerVerbosity::info;
    case platform::LogLevel::debug:
      return LoggerVerbosity::debug;
  }
  return LoggerVerbosity::info;
}

std::optional<std::filesystem::path> computeLogFileURL() {
  // Only the first (successful) computation counts: a process running past midnight keeps its file.
  static std::mutex mutex;
  static std::optional<std::filesystem::path> cached;
  std::lock_guard lock(mutex);
  if (cached)
    return cached;
  auto directory = PathUtilities::sharedSupportDirectory();
  if (!directory)
    return std::nullopt;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  cached = *directory / Logging::logFileName(local, Logging::currentUserName(), ::getpid());
  return cached;
}

// The shared support folder's faults also go to the system log: the folder (and with it the log file) may be
// what is missing.
void writeSupportFault(std::string_view message) {
  static auto* handle = new std::shared_ptr<SystemLogHandle>(
      SystemLog::platform()->handle("com.orvanta.OrvantaSupport", "Support"));
  (*handle)->write(SystemLogType::fault, message);
}

}  // namespace

Logging& Logging::shared() {
  static Logging* instance = [] {
    // Connected before the logger exists, so faults met while finding the log file are not lost.
    static std::atomic<Logging*> ready{nullptr};
    platform::setLogSink([](platform::LogLevel level, std::string_view component, std::string_view message) {
      if (level == platform::LogLevel::error && component == PathUtilities::kLogComponent)
        writeSupportFault(message);
      if (Logging* logging = ready.load())
        logging->logger().log(component, fromPlatformLevel(level), std::string(message));
    });
    auto* logging = new Logging(Options{logFileURL(), nullptr, nullptr, nullptr});
    ready.store(logging);
    // The file output writes on a queue of its own; batches handed over by the final flush must reach the
    // file before the process is gone.
    std::atexit([] {
      if (auto file = Logging::shared().fileOutputDelegate())
        file->waitUntilWritten();
    });
    return logging;
  }();
  return *instance;
}

Logging::Logging(Options options)
    : logger_(std::make_unique<ApplicationLogger>(5, std::move(options.scheduler), std::move(options.now))) {
  if (!options.logFileURL) {
    logger_->error(kLoggingComponent, "Failed to create logging file url.");
  } else {
    fileOutputDelegate_ = std::make_shared<FileOutputDelegate>(
        std::move(options.logFileURL), LogEntryFormatter::humanReadableTime(), std::move(options.systemLog));
    logger_->addDelegate("File", fileOutputDelegate_);
  }

  crashReportDelegate_ = std::make_shared<BasicOutputDelegate>(
      LoggerVerbosity::error, [this](const LogEntry& entry) { crashReportCallback(entry); });
  logger_->addDelegate("CrashReport", crashReportDelegate_);

  if (fileOutputDelegate_)
    fileOutputDelegate_->setVerbosity(LoggerVerbosity::info);
}

Logging::~Logging() {
  // Outputs call back into this object; let queued deliveries finish before the members go.
  logger_->shutdown();
  logger_->waitForDeliveries();
}

std::shared_ptr<FileOutputDelegate> Logging::fileOutputDelegate() const {
  return fileOutputDelegate_;
}

std::shared_ptr<OSOutputDelegate> Logging::osOutputDelegate() const {
  std::lock_guard lock(mutex_);
  return osOutputDelegate_;
}

std::shared_ptr<LoggerDelegate> Logging::backendOutputDelegate() const {
  std::lock_guard lock(mutex_);
  return backendOutputDelegate_;
}

void Logging::setBackendOutputDelegate(std::shared_ptr<LoggerDelegate> delegate) {
  if (!delegate)
    return;
  delegate->setVerbosity(LoggerVerbosity::info);
  {
    std::lock_guard lock(mutex_);
    backendOutputDelegate_ = delegate;
  }
  logger_->addDelegate("Backend", std::move(delegate));
}

void Logging::setCrashReportCapture(std::shared_ptr<CrashReportCapture> capture) {
  std::lock_guard lock(mutex_);
  crashReportCapture_ = std::move(capture);
}

void Logging::setBriefLogAnnouncer(std::shared_ptr<BriefLogAnnouncer> announcer) {
  std::lock_guard lock(mutex_);
  briefLogAnnouncer_ = std::move(announcer);
}

bool Logging::overrideFileLogsLevel(std::string_view value) {
  auto level = parseLogVerbosity(value);
  if (!level || !fileOutputDelegate_)
    return false;
  fileOutputDelegate_->setVerbosity(*level);
  return true;
}

bool Logging::overrideConsoleLogsLevel(std::string_view value) {
  auto level = parseLogVerbosity(value);
  auto output = osOutputDelegate();
  if (!level || !output)
    return false;
  output->setVerbosity(*level);
  return true;
}

bool Logging::overrideExternalLogsLevel(std::string_view value) {
  auto level = parseLogVerbosity(value);
  auto output = backendOutputDelegate();
  if (!level || !output)
    return false;
  output->setVerbosity(*level);
  return true;
}

void Logging::crashReportCallback(const LogEntry& entry) {
  if (entry.verbosity != LoggerVerbosity::error)
    return;
  std::shared_ptr<CrashReportCapture> capture;
  {
    std::lock_guard lock(mutex_);
    capture = crashReportCapture_;
  }
  if (capture)
    capture->captureError(entry.component, entry.message);
}

void Logging::logBrief(std::string localizedMessage, bool announce) {
  logBrief({}, std::move(localizedMessage), announce);
}

void Logging::logBrief(std::string_view component, std::string localizedMessage, bool announce) {
  logger_->status(component, localizedMessage);
  if (!announce)
    return;
  std::shared_ptr<BriefLogAnnouncer> announcer;
  {
    std::lock_guard lock(mutex_);
    announcer = briefLogAnnouncer_;
  }
  if (announcer)
    announcer->announce(localizedMessage);
}

std::optional<std::filesystem::path> Logging::logFileURL() {
  return computeLogFileURL();
}

std::string Logging::logFileName(const std::tm& localDate, std::string_view user, pid_t pid) {
  char date[32];
  std::snprintf(date, sizeof(date), "%02d-%02d-%04d", localDate.tm_mday, localDate.tm_mon + 1,
                localDate.tm_year + 1900);
  return "OV-" + std::string(date) + "-" + std::string(user) + "-" + std::to_string(pid) + ".log";
}

std::string Logging::currentUserName() {
  uid_t uid = ::geteuid();
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0')
    return found->pw_name;
  return std::to_string(uid);
}

std::string timestampedMessage(const LogEntry& entry) {
  return LogEntryFormatter::timeOfDay(entry.timestamp) + " " + entry.message;
}

}  // namespace orvanta
