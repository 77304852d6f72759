#include "agent/service/tarsel_file_logging_delegate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "agent/service/the_storage_service.h"
#include "base/manual_scheduler.h"
#include "client/logging/applogger/application_logger.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using orvanta::LogEntry;
using orvanta::LoggerVerbosity;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// 2026-03-05 10:11:12.345 in the local zone.
std::chrono::system_clock::time_point localMoment(int day,
                                                  int month,
                                                  int year,
                                                  int hour,
                                                  int minute,
                                                  int second) {
  std::tm local{};
  local.tm_mday = day;
  local.tm_mon = month - 1;
  local.tm_year = year - 1900;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

class FileLoggingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarsel-logs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    TheStorageService::Options options;
    options.folder = folder_;
    options.log = [](LoggerVerbosity, std::string) {};
    storage_ = std::make_shared<TheStorageService>(std::move(options));
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<TarselFileLoggingDelegate> make(pid_t pid = 4242) {
    TarselFileLoggingDelegate::Options options;
    options.storage = storage_;
    options.loginName = "alice";
    options.processIdentifier = pid;
    options.now = [] { return localMoment(5, 3, 2026, 10, 11, 12); };
    options.standardOutput = [this](std::string_view line) { printed_.emplace_back(line); };
    return std::make_unique<TarselFileLoggingDelegate>(std::move(options));
  }

  LogEntry entry(std::string message, LoggerVerbosity level = LoggerVerbosity::info) {
    auto moment = localMoment(5, 3, 2026, 10, 11, 12) + std::chrono::milliseconds(345);
    return LogEntry{std::chrono::time_point_cast<orvanta::LogTimestamp::duration>(moment), "Agent", level,
                    std::move(message)};
  }

  fs::path expectedFile(pid_t pid = 4242) const {
    return folder_ / "logs" / ("TarselClient-05-03-2026-alice-" + std::to_string(pid) + ".log");
  }

  fs::path folder_;
  std::shared_ptr<TheStorageService> storage_;
  std::vector<std::string> printed_;
};

TEST_F(FileLoggingFixture, WritesTheLineFormIntoTheRunsFileOnlyWhileEnabled) {
  auto output = make();
  struct Case {
    std::optional<std::string> enableLog;
    bool written;
  };
  for (const Case& c :
       std::vector<Case>{{std::nullopt, false}, {"false", false}, {"TRUE", false}, {"true", true}}) {
    SCOPED_TRACE(c.enableLog.value_or("(none)"));
    storage_->set(c.enableLog, StorageKey::enableLog);
    output->batchCallback({entry("first\nsecond\nthird")});
    output->waitUntilWritten();
    EXPECT_EQ(fs::exists(expectedFile()), c.written);
  }
  EXPECT_EQ(readFile(expectedFile()), "10:11:12.345: [Agent] [I] first second third\n");

  output->batchCallback({entry("a", LoggerVerbosity::warning), entry("b", LoggerVerbosity::error)});
  output->waitUntilWritten();
  storage_->set("false", StorageKey::enableLog);
  output->batchCallback({entry("dropped")});
  output->waitUntilWritten();
  EXPECT_EQ(readFile(expectedFile()),
            "10:11:12.345: [Agent] [I] first second third\n10:11:12.345: [Agent] [W] a\n"
            "10:11:12.345: [Agent] [E] b\n");
}

TEST_F(FileLoggingFixture, TheGroupKeyNeverReachesTheFileWhole) {
  storage_->set("true", StorageKey::enableLog);
  storage_->set("ORG-KEY-12345678", StorageKey::groupKey);
  auto output = make();
  output->batchCallback({entry("validating ORG-KEY-12345678 and ORG-KEY-12345678 again")});
  output->waitUntilWritten();
  const std::string text = readFile(expectedFile());
  EXPECT_EQ(text.find("ORG-KEY-12345678"), std::string::npos) << text;
  EXPECT_EQ(text.find("O*****8"), std::string::npos) << "the mask shows no first character";
  EXPECT_NE(text.find("78 (16) and \u202678 (16) again"), std::string::npos) << text;
}

TEST_F(FileLoggingFixture, FolderAndFileArePrivateAndALinkIsNotFollowed) {
  storage_->set("true", StorageKey::enableLog);
  auto output = make();
  output->batchCallback({entry("x")});
  output->waitUntilWritten();
  struct stat info {};
  ASSERT_EQ(::stat((folder_ / "logs").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(expectedFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // Another run whose file name was planted as a link.
  const fs::path target = folder_ / "target";
  { std::ofstream(target) << "kept"; }
  fs::create_symlink(target, expectedFile(777));
  auto other = make(777);
  other->batchCallback({entry("must not arrive")});
  other->waitUntilWritten();
  EXPECT_EQ(readFile(target), "kept");

  // An existing wider folder is narrowed.
  ASSERT_EQ(::chmod((folder_ / "logs").c_str(), 0777), 0);
  auto third = make(778);
  EXPECT_TRUE(third->logsDirectoryURL());
  ASSERT_EQ(::stat((folder_ / "logs").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(FileLoggingFixture, ALinkInPlaceOfTheFolderGivesNoFile) {
  fs::create_directory(folder_ / "real");
  fs::create_symlink(folder_ / "real", folder_ / "logs");
  storage_->set("true", StorageKey::enableLog);
  auto output = make();
  EXPECT_EQ(output->logFileURL(), std::nullopt);
  output->batchCallback({entry("x")});
  output->waitUntilWritten();
  EXPECT_TRUE(fs::is_empty(folder_ / "real"));
  EXPECT_FALSE(printed_.empty());
}

TEST_F(FileLoggingFixture, TwoRunsWriteTwoFilesAndTheFileIsKeptForTheRun) {
  storage_->set("true", StorageKey::enableLog);
  auto first = make(100);
  auto second = make(200);
  auto chosen = first->logFileURL();
  EXPECT_EQ(chosen, expectedFile(100));
  first->batchCallback({entry("one")});
  second->batchCallback({entry("two")});
  first->waitUntilWritten();
  second->waitUntilWritten();
  EXPECT_EQ(readFile(expectedFile(100)), "10:11:12.345: [Agent] [I] one\n");
  EXPECT_EQ(readFile(expectedFile(200)), "10:11:12.345: [Agent] [I] two\n");
  EXPECT_EQ(first->logFileURL(), chosen);
}

TEST_F(FileLoggingFixture, TheLoggerHandsItNothingBelowInfo) {
  storage_->set("true", StorageKey::enableLog);
  auto output = std::shared_ptr<TarselFileLoggingDelegate>(make());
  auto scheduler = std::make_shared<orvanta::ManualScheduler>();
  orvanta::ApplicationLogger logger(5, scheduler);
  logger.addDelegate("File", output);
  logger.debug("Agent", "debug line");
  logger.trace("Agent", "trace line");
  logger.info("Agent", "info line");
  logger.flush();
  logger.shutdown();
  output->waitUntilWritten();
  const std::string text = readFile(expectedFile());
  EXPECT_NE(text.find("[I] info line"), std::string::npos) << text;
  EXPECT_EQ(text.find("debug line"), std::string::npos);
  EXPECT_EQ(text.find("trace line"), std::string::npos);
}

TEST(TarselFileLogNameTest, DateLoginAndProcess) {
  EXPECT_EQ(TarselFileLoggingDelegate::logFileName(localMoment(31, 12, 2025, 23, 59, 59), "bob", 7),
            "TarselClient-31-12-2025-bob-7.log");
  EXPECT_EQ(TarselFileLoggingDelegate::logFileName(localMoment(1, 1, 2026, 0, 0, 0), "bob", 12345),
            "TarselClient-01-01-2026-bob-12345.log");
}

}  // namespace
}  // namespace tarsel
