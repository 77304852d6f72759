#include "platform/crash/crash_spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "base/file_io.h"
#include "base/log/log.h"

namespace platform::crash {

namespace {

constexpr std::string_view kCrashSpoolComponent = "CrashReporter";
constexpr std::size_t kMaximumBacktraceLines = 256;

bool hasSuffix(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool hasPrefix(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::filesystem::path CrashSpool::defaultFolder() {
  std::filesystem::path cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
    cache = xdg;
  else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    cache = std::filesystem::path(home) / ".cache";
  else
    cache = "/var/tmp";
  return cache / "orvanta" / "crash-spool";
}

CrashSpool::CrashSpool(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool CrashSpool::prepare() const {
  std::error_code error;
  std::filesystem::create_directories(folder_.parent_path(), error);
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
    log(LogLevel::warning, kCrashSpoolComponent,
        "Cannot make the crash spool folder: " + std::system_category().message(errno));
    return false;
  }
  struct stat info {};
  if (::lstat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    log(LogLevel::warning, kCrashSpoolComponent,
        "The crash spool folder is not a folder of this user; not used");
    return false;
  }
  if ((info.st_mode & 0777) != 0700 && ::chmod(folder_.c_str(), 0700) != 0) {
    log(LogLevel::warning, kCrashSpoolComponent, "Cannot make the crash spool folder private; not used");
    return false;
  }
  return true;
}

bool CrashSpool::writeEvent(const nlohmann::json& event) const {
  if (!prepare())
    return false;
  if (files().size() >= kMaximumFiles) {
    log(LogLevel::warning, kCrashSpoolComponent, "The crash spool is full; a captured error is dropped");
    return false;
  }
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string name = "event-" +
                           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) +
                           "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".json";
  const auto result =
      orvanta::file_io::writeAtomically(folder_ / name, (folder_ / ".event-XXXXXX").string(), event.dump());
  if (result.outcome != orvanta::file_io::AtomicWriteResult::Outcome::written) {
    log(LogLevel::warning, kCrashSpoolComponent,
        "Cannot write a captured error to the spool: " + std::system_category().message(result.error));
    return false;
  }
  return true;
}

std::vector<std::filesystem::path> CrashSpool::files() const {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const bool event = hasPrefix(name, "event-") && hasSuffix(name, ".json");
    const bool crash = hasPrefix(name, "crash-") && hasSuffix(name, ".crash");
    if ((event || crash) && it->is_regular_file(error) && !it->is_symlink(error))
      found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::filesystem::path CrashSpool::crashFilePath(int pid) const {
  return folder_ / ("crash-" + std::to_string(pid) + ".crash");
}

std::optional<nlohmann::json> decodeSpooledReport(std::string_view fileName,
                                                  std::string_view contents,
                                                  std::string_view environment) {
  if (hasSuffix(fileName, ".json")) {
    auto event = nlohmann::json::parse(contents, nullptr, false);
    if (event.is_discarded() || !event.is_object() || !event.contains("error"))
      return std::nullopt;
    return event;
  }
  if (!hasSuffix(fileName, ".crash"))
    return std::nullopt;
  const auto lineEnd = contents.find('\n');
  auto header = nlohmann::json::parse(contents.substr(0, lineEnd), nullptr, false);
  if (header.is_discarded() || !header.is_object())
    return std::nullopt;
  const auto signal = header.find("signal");
  const auto signalName = header.find("signalName");
  const auto tags = header.find("tags");
  if (signal == header.end() || !signal->is_number_integer() || signalName == header.end() ||
      !signalName->is_string() || tags == header.end() || !tags->is_object())
    return std::nullopt;
  nlohmann::json frames = nlohmann::json::array();
  if (lineEnd != std::string_view::npos) {
    std::string_view rest = contents.substr(lineEnd + 1);
    while (!rest.empty() && frames.size() < kMaximumBacktraceLines) {
      const auto end = rest.find('\n');
      std::string line(rest.substr(0, end));
      // The handler writes raw symbol text; keep it valid UTF-8 for the JSON event.
      for (char& c : line) {
        if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
          c = '?';
      }
      if (!line.empty())
        frames.push_back(std::move(line));
      if (end == std::string_view::npos)
        break;
      rest.remove_prefix(end + 1);
    }
  }
  nlohmann::json event;
  event["level"] = "fatal";
  event["environment"] = std::string(environment);
  event["signal"] = {{"number", *signal}, {"name", *signalName}};
  event["tags"] = *tags;
  event["backtrace"] = std::move(frames);
  return event;
}

}  // namespace platform::crash
