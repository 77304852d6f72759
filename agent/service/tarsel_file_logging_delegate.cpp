#include "agent/service/tarsel_file_logging_delegate.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "agent/service/group_key_mask.h"
#include "agent/service/the_storage_service.h"
#include "base/file_io.h"
#include "base/path_utilities.h"
#include "client/logging/applogger/log_entry_formatter.h"

namespace tarsel {

namespace {

std::string effectiveLoginName() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr)
    return found->pw_name;
  return std::to_string(::geteuid());
}

}  // namespace

TarselFileLoggingDelegate::TarselFileLoggingDelegate(Options options)
    : AdjustableOutput(orvanta::LogEntryFormatter::humanReadableTime(), orvanta::LoggingCadence::periodic),
      options_(std::move(options)) {
  setVerbosity(orvanta::LoggerVerbosity::info);
  if (options_.processIdentifier == 0)
    options_.processIdentifier = ::getpid();
  if (!options_.loginName)
    options_.loginName = effectiveLoginName();
  // A name is one path component.
  for (char& c : *options_.loginName) {
    if (c == '/' || c == '\0')
      c = '_';
  }
  if (!options_.now)
    options_.now = [] { return std::chrono::system_clock::now(); };
}

TarselFileLoggingDelegate::~TarselFileLoggingDelegate() {
  logsQueue_.sync([] {});
}

void TarselFileLoggingDelegate::print(std::string_view line) const {
  if (options_.standardOutput) {
    options_.standardOutput(line);
    return;
  }
  std::fputs((std::string(line) + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void TarselFileLoggingDelegate::batchCallback(std::vector<orvanta::LogEntry> entries) {
  for (const auto& entry : entries)
    logMessage(format(entry));
}

void TarselFileLoggingDelegate::logMessage(std::string line) {
  if (options_.storage) {
    if (auto groupKey = options_.storage->get(StorageKey::groupKey))
      line = maskGroupKey(std::move(line), *groupKey);
  }
  logsQueue_.async([this, line = std::move(line)] { writeLine(line); });
}

void TarselFileLoggingDelegate::waitUntilWritten() {
  logsQueue_.sync([] {});
}

std::optional<std::filesystem::path> TarselFileLoggingDelegate::dataFolder() const {
  if (options_.dataFolder)
    return options_.dataFolder;
  if (options_.storage) {
    if (auto file = options_.storage->fileURL())
      return file->parent_path();
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> TarselFileLoggingDelegate::logsDirectoryURL() {
  auto data = dataFolder();
  if (!data)
    return std::nullopt;
  const std::filesystem::path folder = *data / kLogsFolderName;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT || ::mkdir(folder.c_str(), 0700) != 0) {
      print("The log folder " + folder.string() + " cannot be made: " + std::strerror(errno));
      return std::nullopt;
    }
    if (::lstat(folder.c_str(), &info) != 0)
      return std::nullopt;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    print("The log folder " + folder.string() +
          " is not a folder of the agent's user; nothing is logged there.");
    return std::nullopt;
  }
  if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    print("The permissions of the log folder " + folder.string() + " cannot be set: " + std::strerror(errno));
    return std::nullopt;
  }
  return folder;
}

std::optional<std::filesystem::path> TarselFileLoggingDelegate::logFileURL() {
  std::lock_guard lock(fileMutex_);
  if (logFileInternal_)
    return logFileInternal_;
  auto folder = logsDirectoryURL();
  if (!folder)
    return std::nullopt;
  logFileInternal_ = *folder / logFileName(options_.now(), *options_.loginName, options_.processIdentifier);
  return logFileInternal_;
}

std::string TarselFileLoggingDelegate::logFileName(std::chrono::system_clock::time_point date,
                                                   std::string_view loginName,
                                                   pid_t processIdentifier) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char day[16] = {};
  std::strftime(day, sizeof(day), "%d-%m-%Y", &local);
  return "TarselClient-" + std::string(day) + "-" + std::string(loginName) + "-" +
         std::to_string(processIdentifier) + ".log";
}

void TarselFileLoggingDelegate::writeLine(const std::string& line) {
  if (!options_.storage || options_.storage->get(StorageKey::enableLog) != "true")
    return;
  auto file = logFileURL();
  if (!file)
    return;
  const int fd =
      ::open(file->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0)
    return;
  struct stat info {};
  // Only our own regular file: a planted fifo or another user's file gets nothing.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
    orvanta::file_io::writeAll(fd, line + "\n");
  ::close(fd);
}

}  // namespace tarsel
