#include "agent/ui/tarsel_startup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>

#include "agent/service/tarsel_logging.h"
#include "client/config/command_line_arguments.h"
#include "client/logging/applogger/logger_verbosity.h"
#include "client/ui/foundation/qt/key_translator.h"

namespace tarsel {

namespace {

constexpr std::string_view kTarselStartupComponent = "AppDelegate";

// A folder only we can write: ours, a real folder (no link), not writable by group or others.
bool privateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0)
    return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::optional<std::filesystem::path> SingleInstanceLock::chooseFolder(
    const char* runtimeDirectory,
    const std::optional<std::filesystem::path>& dataFolder) {
  if (runtimeDirectory != nullptr && runtimeDirectory[0] == '/' && privateFolder(runtimeDirectory))
    return std::filesystem::path(runtimeDirectory);
  if (dataFolder && privateFolder(*dataFolder))
    return dataFolder;
  return std::nullopt;
}

SingleInstanceLock::~SingleInstanceLock() {
  release();
}

SingleInstanceLock::Outcome SingleInstanceLock::acquire(const std::filesystem::path& folder,
                                                        std::string* error) {
  release();
  const std::filesystem::path file = folder / std::string(kFileName);
  // No link followed, and not handed to the programs the agent starts.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error)
      *error = "Cannot open " + file.string() + ": " + std::strerror(errno);
    return Outcome::unavailable;
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int cause = errno;
    ::close(fd);
    if (cause == EWOULDBLOCK)
      return Outcome::heldElsewhere;
    if (error)
      *error = "Cannot lock " + file.string() + ": " + std::strerror(cause);
    return Outcome::unavailable;
  }
  fd_ = fd;
  return Outcome::acquired;
}

void SingleInstanceLock::release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

std::optional<SessionPromptPolicy> commandLinePolicy(const orvanta::CommandLineArguments& arguments) {
  auto raw = arguments.value("policy");
  if (!raw)
    return std::nullopt;
  return sessionPromptPolicy(*raw);
}

void applyCommandLineLogVerbosity(const orvanta::CommandLineArguments& arguments, Logging& logging) {
  if (auto raw = arguments.consoleLogsLevel()) {
    if (auto level = orvanta::parseLogVerbosity(*raw)) {
      logging.logger().info(kTarselStartupComponent,
                            "Overriding console logging verbosity from commandline: (" + *raw + ")");
      if (logging.osOutputDelegate())
        logging.osOutputDelegate()->setVerbosity(*level);
    }
  }
  if (auto raw = arguments.fileLogsLevel()) {
    if (auto level = orvanta::parseLogVerbosity(*raw)) {
      logging.logger().info(kTarselStartupComponent,
                            "Overriding file logging verbosity from commandline: (" + *raw + ")");
      if (logging.tarselFileOutputDelegate())
        logging.tarselFileOutputDelegate()->setVerbosity(*level);
    }
  }
}

QTranslator* installViewTexts(QCoreApplication& application) {
  auto* translator = orvanta::KeyTranslator::makeLocalized(&application);
  QCoreApplication::installTranslator(translator);
  return translator;
}

}  // namespace tarsel
