#include "platform/crash/crash_reporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include <nlohmann/json.hpp>

#include "base/file_io.h"
#include "base/hex.h"
#include "base/log/log.h"
#include "platform/crash/crash_dsn.h"
#include "platform/crash/fatal_signal_handler.h"
#include "platform/net/http_client.h"

namespace platform::crash {

namespace {

constexpr std::string_view kCrashReporterComponent = "CrashReporter";
constexpr std::size_t kMaximumSpooledFileSize = 1 << 20;

std::string dumpJson(const nlohmann::json& value) {
  // Texts from log entries may hold broken UTF-8: replace it rather than fail.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string newEventId() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string id(32, '0');
  for (char& c : id)
    c = orvanta::hexDigit(static_cast<unsigned>(generator()));
  return id;
}

double unixSeconds(std::chrono::system_clock::time_point time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

std::optional<std::string> readSpooledFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string contents;
  const int error = orvanta::file_io::readToEnd(fd, contents, kMaximumSpooledFileSize);
  ::close(fd);
  if (error != 0)
    return std::nullopt;
  return contents;
}

}  // namespace

struct CrashReporter::Uploads {
  std::mutex mutex;
  int running = 0;
  std::vector<std::function<void()>> waiting;
  std::vector<std::shared_ptr<net::HttpCall>> calls;

  void finishOne() {
    std::vector<std::function<void()>> ready;
    {
      std::lock_guard lock(mutex);
      if (--running == 0)
        ready.swap(waiting);
    }
    for (auto& done : ready)
      done();
  }
};

CrashReporter& CrashReporter::shared() {
  static CrashReporter* reporter = new CrashReporter(CrashSpool::defaultFolder());
  return *reporter;
}

CrashReporter::CrashReporter(std::filesystem::path spoolFolder)
    : spool_(std::move(spoolFolder)), uploads_(std::make_shared<Uploads>()) {}

CrashReporter::~CrashReporter() {
  std::lock_guard lock(uploads_->mutex);
  for (auto& call : uploads_->calls)
    call->cancel();
}

void CrashReporter::start(CrashReporterOptions options) {
  {
    std::lock_guard lock(mutex_);
    options_ = options;
  }
  const bool spoolReady = spool_.prepare();
  if (spoolReady && options.installSignalHandler) {
    if (!fatal_signal_handler::install(spool_.crashFilePath(::getpid()).string()))
      log(LogLevel::warning, kCrashReporterComponent, "The fatal-signal handler could not be installed");
    std::lock_guard lock(mutex_);
    fatal_signal_handler::setTagsJson(tagsJsonLocked());
  }
  if (options.debug)
    log(LogLevel::debug, kCrashReporterComponent,
        "Crash reporting started, environment " + options.environment);
  if (spoolReady)
    uploadSpool(options);
}

void CrashReporter::setTag(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  bool replaced = false;
  for (auto& [existing, current] : tags_) {
    if (existing == key) {
      current = value;
      replaced = true;
    }
  }
  if (!replaced)
    tags_.emplace_back(key, value);
  fatal_signal_handler::setTagsJson(tagsJsonLocked());
}

std::vector<std::pair<std::string, std::string>> CrashReporter::tags() const {
  std::lock_guard lock(mutex_);
  return tags_;
}

std::string CrashReporter::tagsJsonLocked() const {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : tags_)
    object[key] = value;
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void CrashReporter::captureError(std::string_view domain,
                                 int code,
                                 const std::map<std::string, std::string>& userInfo) {
  nlohmann::json event;
  {
    std::lock_guard lock(mutex_);
    event["environment"] = options_.environment;
    nlohmann::json tags = nlohmann::json::object();
    for (const auto& [key, value] : tags_)
      tags[key] = value;
    event["tags"] = std::move(tags);
  }
  event["event_id"] = newEventId();
  event["timestamp"] = unixSeconds(std::chrono::system_clock::now());
  event["level"] = "error";
  event["error"] = {{"domain", std::string(domain)}, {"code", code}, {"userInfo", userInfo}};
  // Round-trip through text with replacement so that broken UTF-8 cannot make the spool write throw.
  spool_.writeEvent(nlohmann::json::parse(dumpJson(event)));
}

void CrashReporter::uploadSpool(const CrashReporterOptions& options) {
  if (options.dsn.empty())
    return;
  const auto dsn = CrashDsn::parse(options.dsn);
  if (!dsn) {
    log(LogLevel::warning, kCrashReporterComponent,
        "The crash-report DSN is not a usable HTTPS address; nothing is sent");
    return;
  }
  for (const auto& path : spool_.files()) {
    const std::string name = path.filename().string();
    const auto contents = readSpooledFile(path);
    if (!contents)
      continue;
    auto event = decodeSpooledReport(name, *contents, options.environment);
    if (!event) {
      log(LogLevel::warning, kCrashReporterComponent,
          "A spooled crash report is damaged and is removed: " + name);
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      continue;
    }
    if (!event->contains("event_id"))
      (*event)["event_id"] = newEventId();
    if (!event->contains("timestamp")) {
      std::error_code ignored;
      const auto written = std::filesystem::last_write_time(path, ignored);
      (*event)["timestamp"] = unixSeconds(std::chrono::file_clock::to_sys(written));
    }
    net::HttpRequest request;
    request.method = "POST";
    request.url = dsn->storeUrl();
    request.headers = {{"Content-Type", "application/json"}, {"X-Crash-Auth", dsn->authHeaderValue()}};
    request.body = dumpJson(*event);
    request.connection = options.connection;
    // Only the status matters; the answer is an event id.
    request.maxResponseBytes = 64u << 10;
    auto uploads = uploads_;
    {
      std::lock_guard lock(uploads->mutex);
      ++uploads->running;
    }
    auto call = net::sendHttpRequest(std::move(request), [uploads, path, name](net::HttpResponse response) {
      if (response.ok() && response.status >= 200 && response.status < 300) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
      } else {
        log(LogLevel::warning, kCrashReporterComponent,
            "A crash report could not be sent and stays spooled: " + name + " (" +
                (response.ok() ? "HTTP " + std::to_string(response.status) : response.errorText) + ")");
      }
      uploads->finishOne();
    });
    std::lock_guard lock(uploads->mutex);
    uploads->calls.push_back(std::move(call));
  }
}

void CrashReporter::whenUploadsFinished(std::function<void()> done) {
  {
    std::lock_guard lock(uploads_->mutex);
    if (uploads_->running > 0) {
      uploads_->waiting.push_back(std::move(done));
      return;
    }
  }
  done();
}

}  // namespace platform::crash
