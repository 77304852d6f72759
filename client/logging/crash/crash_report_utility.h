#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/logging/crash/crash_report_tag.h"
#include "client/logging/logging.h"
#include "platform/crash/crash_reporter.h"

namespace orvanta {

// The client's thin layer around the crash and error reporting client. No state of its own: it acts on the
// reporting client of the process (or the one a test hands it).
//
//   Logging::shared().setCrashReportCapture(CrashReportUtility::logCapture());   // from the first log line
//   CrashReportUtility::start(ClientConfiguration::shared().crashReportDSN.value_or(""));
//   CrashReportUtility::setTag(CrashReportUtility::componentTagValue(TarselUtils::isUsedInTarsel()),
//                              CrashReportTag::component);
class CrashReportUtility final {
 public:
  static platform::crash::CrashReporterOptions configureOptions(const std::string& dsn);

  // Starts the reporting client, then sets "pid", "branch" ("HEAD") and "commit" (the build's revision).
  static void start(const std::string& dsn);

  // Sets one tag; a later call with the same tag replaces it. The session code ("pin") and the session id
  // ("sessionId") are secrets: only their mask is ever set.
  static void setTag(const std::string& value, CrashReportTag tag);

  // One captured error: domain = component, code -1, user information {"message": message}.
  static void captureError(std::string_view component, std::string_view message);

  // "PKG in TARSEL" for the copy inside the agent, else "PKG".
  static std::string componentTagValue(bool usedInTarsel);

  // The output that turns error-level log entries into captured errors.
  static std::shared_ptr<CrashReportCapture> logCapture();

  // The revision the build was made from.
  static std::string sourceRevision();

  // Tests hand their own reporting client; nullptr returns to the process's one.
  static void useReporterForTesting(platform::crash::CrashReporter* reporter);
};

}  // namespace orvanta
