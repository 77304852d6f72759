#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/crash/crash_spool.h"
#include "platform/net/http_types.h"

namespace platform::crash {

// What the reporting client is started with. Options without a meaning on this platform are kept so that
// the caller states the whole configuration; only `dsn`, `environment` and `debug` change what is done.
struct CrashReporterOptions {
  // Reports go only to this address; an empty or unusable DSN sends nothing.
  std::string dsn;
  double tracesSampleRate = 1.0;
  std::string environment = "prod";
  bool debug = false;
  bool enableDiagnosticReports = true;
  bool enableFullDisplayTracing = true;
  bool enableAsyncStackTraces = true;
  // Off only in tests that must not replace the process's signal handlers.
  bool installSignalHandler = true;
  // How uploads reach the service (tests pin the test server's certificate here).
  net::ConnectionOptions connection;
};

// The crash and error reporting client of the process. Safe from any thread.
//
//   auto& reporter = CrashReporter::shared();
//   reporter.start({.dsn = configuration.dsn});      // handler on, earlier reports uploaded
//   reporter.setTag("component", "PKG");
//   reporter.captureError("Socket Service", -1, {{"message", "..."}});
class CrashReporter final {
 public:
  // Reports of the process, spooled in CrashSpool::defaultFolder().
  static CrashReporter& shared();

  explicit CrashReporter(std::filesystem::path spoolFolder);
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  // Installs the fatal-signal handler and uploads what earlier runs spooled, when the DSN is usable. A second
  // start replaces the options.
  void start(CrashReporterOptions options);

  // Sets a tag of the current scope; the same key again replaces the value. Tags go with every later report,
  // crashes included.
  void setTag(const std::string& key, const std::string& value);
  std::vector<std::pair<std::string, std::string>> tags() const;

  // Spools an error with its domain, code and user information as one event; uploaded at the next start.
  void captureError(std::string_view domain, int code, const std::map<std::string, std::string>& userInfo);

  // Calls `done` (on the network thread) once every upload started by the last start has finished; at once
  // when none is running. For tests and shutdown paths.
  void whenUploadsFinished(std::function<void()> done);

  const CrashSpool& spool() const { return spool_; }

 private:
  struct Uploads;

  std::string tagsJsonLocked() const;
  void uploadSpool(const CrashReporterOptions& options);

  const CrashSpool spool_;
  mutable std::mutex mutex_;
  CrashReporterOptions options_;
  std::vector<std::pair<std::string, std::string>> tags_;
  std::shared_ptr<Uploads> uploads_;
};

}  // namespace platform::crash
