#include "client/logging/crash/crash_report_utility.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


namespace orvanta {
namespace {

class CrashReportUtilityTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "utility-spool";
    std::filesystem::remove_all(folder_);
    reporter_ = std::make_unique<platform::crash::CrashReporter>(folder_);
    CrashReportUtility::useReporterForTesting(reporter_.get());
  }
  void TearDown() override { CrashReportUtility::useReporterForTesting(nullptr); }

  std::vector<nlohmann::json> spooledEvents() const {
    std::vector<nlohmann::json> events;
    for (const auto& file : reporter_->spool().files()) {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      events.push_back(nlohmann::json::parse(text.str()));
    }
    return events;
  }

  std::filesystem::path folder_;
  std::unique_ptr<platform::crash::CrashReporter> reporter_;
};

TEST_F(CrashReportUtilityTest, OnlyErrorEntriesBecomeCapturedErrors) {
  struct Case {
    LoggerVerbosity level;
    std::size_t events;
  };
  const Case cases[] = {{LoggerVerbosity::error, 1}, {LoggerVerbosity::warning, 0},
                        {LoggerVerbosity::fatal, 0}, {LoggerVerbosity::status, 0},
                        {LoggerVerbosity::info, 0},  {LoggerVerbosity::trace, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    std::filesystem::remove_all(folder_);
    Logging logging(Logging::Options{});
    logging.setCrashReportCapture(CrashReportUtility::logCapture());
    logging.logger().log("Socket Service", c.level, "connection lost");
    logging.logger().waitForDeliveries();
    const auto events = spooledEvents();
    ASSERT_EQ(events.size(), c.events);
    if (c.events == 1) {
      EXPECT_EQ(events[0]["error"], nlohmann::json({{"domain", "Socket Service"},
                                                    {"code", -1},
                                                    {"userInfo", {{"message", "connection lost"}}}}));
    }
  }
}

TEST_F(CrashReportUtilityTest, StartSetsProcessTagsAndSecretsAreMasked) {
  CrashReportUtility::start("");
  CrashReportUtility::setTag(CrashReportUtility::componentTagValue(true), CrashReportTag::component);
  CrashReportUtility::setTag("123456", CrashReportTag::pin);
  CrashReportUtility::setTag("c0ffee-session-77", CrashReportTag::sessionId);
  CrashReportUtility::setTag("signature-id", CrashReportTag::sig);
  const auto tags = reporter_->tags();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"pid", std::to_string(::getpid())},
      {"branch", "HEAD"},
      {"commit", CrashReportUtility::sourceRevision()},
      {"component", "PKG in TARSEL"},
      {"pin", "\u2026 (6)"},
      {"sessionId", "\u202677 (17)"},
      {"sig", "signature-id"},
  };
  EXPECT_EQ(tags, expected);
  EXPECT_NE(CrashReportUtility::sourceRevision(), "");
  EXPECT_EQ(CrashReportUtility::componentTagValue(false), "PKG");

  // A captured error carries the tags, never the code itself.
  CrashReportUtility::captureError("Session Controller", "failed");
  const auto events = spooledEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["tags"]["pin"], "\u2026 (6)");
  EXPECT_EQ(events[0].dump().find("123456"), std::string::npos);
}

}  // namespace
}  // namespace orvanta
