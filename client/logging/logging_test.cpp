#include "client/logging/logging.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/manual_scheduler.h"
#include "base/path_utilities.h"
#include "base/log/log.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::tm date(int day, int month, int year) {
  std::tm value{};
  value.tm_mday = day;
  value.tm_mon = month - 1;
  value.tm_year = year - 1900;
  value.tm_hour = 23;
  value.tm_min = 59;
  return value;
}

class RecordingBatchOutput final : public LoggerBatchOutputDelegate {
 public:
  LoggerVerbosity verbosity() const override { return verbosity_; }
  void setVerbosity(LoggerVerbosity verbosity) override { verbosity_ = verbosity; }
  LoggingCadence cadence() const override { return LoggingCadence::periodic; }
  void batchCallback(std::vector<LogEntry> entries) override {
    std::lock_guard lock(mutex_);
    for (const LogEntry& entry : entries)
      messages_.push_back(entry.message);
  }
  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::atomic<LoggerVerbosity> verbosity_{LoggerVerbosity::trace};
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

class RecordingCrashCapture final : public CrashReportCapture {
 public:
  void captureError(std::string_view component, std::string_view message) override {
    std::lock_guard lock(mutex_);
    captured_.emplace_back(component, message);
  }
  std::vector<std::pair<std::string, std::string>> captured() const {
    std::lock_guard lock(mutex_);
    return captured_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> captured_;
};

class RecordingAnnouncer final : public BriefLogAnnouncer {
 public:
  void announce(const std::string& text) override { announced.push_back(text); }
  std::vector<std::string> announced;
};

class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("orvanta-logging-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<Logging> makeLogging(std::optional<fs::path> file) {
    return std::make_unique<Logging>(Logging::Options{std::move(file), scheduler_, nullptr, nullptr});
  }

  // Flushes and waits until the file and every periodic output have their entries.
  static void flushAndWait(Logging& logging) {
    logging.logger().flush();
    logging.logger().waitForDeliveries();
    if (auto file = logging.fileOutputDelegate())
      file->waitUntilWritten();
  }

  fs::path folder_;
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
};

TEST(LoggingFileNameTest, NamesTheFileAfterDateUserAndProcess) {
  EXPECT_EQ(Logging::logFileName(date(14, 12, 2026), "tester", 4711), "OV-14-12-2026-tester-4711.log");
  EXPECT_EQ(Logging::logFileName(date(15, 12, 2026), "root", 812), "OV-15-12-2026-root-812.log");
  EXPECT_EQ(Logging::logFileName(date(1, 2, 2027), "a.b", 7), "OV-01-02-2027-a.b-7.log");
}

TEST(LoggingFileNameTest, LogFileLivesInTheSharedSupportFolderAndIsComputedOnce) {
  auto url = Logging::logFileURL();
  ASSERT_TRUE(url);
  EXPECT_EQ(url->parent_path(), PathUtilities::sharedSupportDirectory());
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The name is fixed at the first call; only compare the parts that cannot roll over during the test.
  EXPECT_THAT(url->filename().string(),
              HasSubstr("-" + Logging::currentUserName() + "-" + std::to_string(::getpid()) + ".log"));
  EXPECT_EQ(url->filename().string().rfind("OV-", 0), 0u);
  EXPECT_EQ(Logging::logFileURL(), url);
}

TEST_F(LoggingTest, FileGetsInfoInHumanReadableLinesUntilTheLevelIsOverridden) {
  auto logging = makeLogging(folder_ / "test.log");
  logging->logger().info("Socket Service", "Connected");
  logging->logger().debug("Socket Service", "hidden");
  flushAndWait(*logging);
  std::string text = readFile(folder_ / "test.log");
  EXPECT_THAT(text, HasSubstr(": [Socket Service] [I] Connected\n"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("hidden")));

  EXPECT_FALSE(logging->overrideFileLogsLevel("Verbose"));
  EXPECT_TRUE(logging->overrideFileLogsLevel("Debug"));
  logging->logger().debug("Socket Service", "shown");
  flushAndWait(*logging);
  EXPECT_THAT(readFile(folder_ / "test.log"), HasSubstr("[D] shown\n"));
}

TEST_F(LoggingTest, BackendGetsInfoUnlessOverriddenIndependentlyOfTheFile) {
  auto logging = makeLogging(folder_ / "test.log");
  EXPECT_FALSE(logging->overrideExternalLogsLevel("Trace")) << "no back-end output yet";
  auto backend = std::make_shared<RecordingBatchOutput>();
  logging->setBackendOutputDelegate(backend);
  EXPECT_EQ(backend->verbosity(), LoggerVerbosity::info);
  EXPECT_TRUE(logging->overrideFileLogsLevel("Debug"));

  logging->logger().info("i");
  logging->logger().debug("d");
  flushAndWait(*logging);
  EXPECT_THAT(backend->messages(), ElementsAre("i"));

  EXPECT_TRUE(logging->overrideExternalLogsLevel("Trace"));
  logging->logger().trace("t");
  flushAndWait(*logging);
  EXPECT_THAT(backend->messages(), ElementsAre("i", "t"));
  EXPECT_FALSE(logging->overrideConsoleLogsLevel("Debug")) << "the client has no system-log output";
}

TEST_F(LoggingTest, OnlyErrorEntriesBecomeCapturedErrors) {
  auto logging = makeLogging(folder_ / "test.log");
  auto capture = std::make_shared<RecordingCrashCapture>();
  logging->setCrashReportCapture(capture);
  logging->logger().status("Session Controller", "status");
  logging->logger().fatal("Session Controller", "fatal");
  logging->logger().error("Session Controller", "broken");
  logging->logger().warning("Session Controller", "warning");
  logging->logger().waitForDeliveries();
  EXPECT_THAT(capture->captured(), ElementsAre(Pair("Session Controller", "broken")));
}

TEST_F(LoggingTest, WithoutALogFileTheFailureReachesTheBackendButNotTheCrashReports) {
  auto logging = makeLogging(std::nullopt);
  EXPECT_EQ(logging->fileOutputDelegate(), nullptr);
  auto capture = std::make_shared<RecordingCrashCapture>();
  logging->setCrashReportCapture(capture);
  auto backend = std::make_shared<RecordingBatchOutput>();
  logging->setBackendOutputDelegate(backend);
  EXPECT_FALSE(logging->overrideFileLogsLevel("Debug"));
  flushAndWait(*logging);
  EXPECT_THAT(backend->messages(), ElementsAre("Failed to create logging file url."));
  EXPECT_THAT(capture->captured(), IsEmpty());
}

TEST_F(LoggingTest, BriefLogLinesAreLoggedAtStatusAndAnnouncedWhenAsked) {
  auto logging = makeLogging(folder_ / "test.log");
  auto announcer = std::make_shared<RecordingAnnouncer>();
  logging->setBriefLogAnnouncer(announcer);
  auto backend = std::make_shared<RecordingBatchOutput>();
  logging->setBackendOutputDelegate(backend);
  backend->setVerbosity(LoggerVerbosity::status);

  logging->logBrief("Screen changed (2)", false);
  logging->logBrief("Streaming Controller", "Stream started", true);
  flushAndWait(*logging);
  EXPECT_THAT(backend->messages(), ElementsAre("Screen changed (2)", "Stream started"));
  EXPECT_THAT(announcer->announced, ElementsAre("Stream started"));
  EXPECT_THAT(readFile(folder_ / "test.log"), HasSubstr(": [Streaming Controller] [S] Stream started\n"));
}

TEST(TimestampedMessageTest, PrefixesTheLocalTimeOfDayAndKeepsTheMessage) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 3;
  local.tm_isdst = -1;
  auto seconds = static_cast<double>(std::mktime(&local)) + 0.0072;
  LogEntry entry{LogTimestamp(std::chrono::duration<double>(seconds)), "x", LoggerVerbosity::info,
                 "Connected"};
  EXPECT_EQ(timestampedMessage(entry), "09:05:03.007 Connected");
  entry.message = "two\nlines";
  EXPECT_EQ(timestampedMessage(entry), "09:05:03.007 two\nlines");
}

TEST(SharedLoggingTest, PlatformLayerMessagesReachTheSharedLoggerWithTheirLevel) {
  test::LogCapture capture;
  platform::log(platform::LogLevel::warning, "X11 Display", "display went away");
  ASSERT_TRUE(capture.waitFor("X11 Display", "display went away"));
  auto entries = capture.entries();
  auto found = std::find_if(entries.begin(), entries.end(),
                            [](const LogEntry& e) { return e.message == "display went away"; });
  ASSERT_NE(found, entries.end());
  EXPECT_EQ(found->verbosity, LoggerVerbosity::warning);
}

TEST(SharedLoggingTest, SharedFileOutputWritesToTheLogFile) {
  auto& logging = Logging::shared();
  ASSERT_NE(logging.fileOutputDelegate(), nullptr);
  logging.logger().info("Logging Test", "line for the shared file");
  logging.logger().flush();
  logging.logger().waitForDeliveries();
  logging.fileOutputDelegate()->waitUntilWritten();
  auto url = Logging::logFileURL();
  ASSERT_TRUE(url);
  EXPECT_THAT(readFile(*url), HasSubstr("[Logging Test] [I] line for the shared file\n"));
}

TEST(SharedLoggingDeathTest, LinesOfTheFinalFlushReachTheFileBeforeTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this body again from the start, so the text must not depend on anything it recomputes.
  const std::string line = "last line before exit";
  EXPECT_EXIT(
      {
        auto& logging = Logging::shared();
        for (int i = 0; i < 2000; ++i)
          logging.logger().info("Exit Test", line);
        logging.logger().flush();
        logging.logger().shutdown();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  auto url = Logging::logFileURL();
  ASSERT_TRUE(url);
  // The child process has its own pid, so its file sits beside ours; find it by its contents.
  std::size_t lines = 0;
  for (const auto& file : fs::directory_iterator(url->parent_path())) {
    std::string text = readFile(file.path());
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
      ++lines;
  }
  EXPECT_EQ(lines, 2000u);
}

}  // namespace
}  // namespace orvanta
