#include "client/logging/crash/crash_report_utility.h"

#include <unistd.h>

#include <atomic>

#include "base/log/secret_mask.h"

#ifndef ORVANTA_SOURCE_REVISION
#define ORVANTA_SOURCE_REVISION "unknown"
#endif

namespace orvanta {

namespace {

std::atomic<platform::crash::CrashReporter*> gTestReporter{nullptr};

platform::crash::CrashReporter& reporter() {
  if (auto* test = gTestReporter.load())
    return *test;
  return platform::crash::CrashReporter::shared();
}

class LogCapture final : public CrashReportCapture {
 public:
  void captureError(std::string_view component, std::string_view message) override {
    CrashReportUtility::captureError(component, message);
  }
};

}  // namespace

platform::crash::CrashReporterOptions CrashReportUtility::configureOptions(const std::string& dsn) {
  platform::crash::CrashReporterOptions options;
  options.dsn = dsn;
  options.tracesSampleRate = 1.0;
  options.environment = "prod";
  options.debug = options.environment == "dev" || options.environment == "ci";
  options.enableDiagnosticReports = true;
  options.enableFullDisplayTracing = true;
  options.enableAsyncStackTraces = true;
  return options;
}

void CrashReportUtility::start(const std::string& dsn) {
  reporter().start(configureOptions(dsn));
  setTag(std::to_string(::getpid()), CrashReportTag::pid);
  setTag("HEAD", CrashReportTag::branch);
  setTag(sourceRevision(), CrashReportTag::commit);
}

void CrashReportUtility::setTag(const std::string& value, CrashReportTag tag) {
  const bool secret = tag == CrashReportTag::pin || tag == CrashReportTag::sessionId;
  reporter().setTag(std::string(crashReportTagKey(tag)), secret ? platform::maskSecret(value) : value);
}

void CrashReportUtility::captureError(std::string_view component, std::string_view message) {
  // Whatever the reporting client logs while capturing must not come back here as a new error.
  static thread_local bool capturing = false;
  if (capturing)
    return;
  capturing = true;
  reporter().captureError(component, -1, {{"message", std::string(message)}});
  capturing = false;
}

std::string CrashReportUtility::componentTagValue(bool usedInTarsel) {
  return usedInTarsel ? "PKG in TARSEL" : "PKG";
}

std::shared_ptr<CrashReportCapture> CrashReportUtility::logCapture() {
  return std::make_shared<LogCapture>();
}

std::string CrashReportUtility::sourceRevision() {
  return ORVANTA_SOURCE_REVISION;
}

void CrashReportUtility::useReporterForTesting(platform::crash::CrashReporter* reporter) {
  gTestReporter.store(reporter);
}

}  // namespace orvanta
