#include "client/logging/applogger/file_output_delegate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/manual_scheduler.h"
#include "client/logging/applogger/application_logger.h"
#include "client/logging/applogger/fake_system_log.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

LogEntry entry(std::string message, std::string component = "Test") {
  return LogEntry{LogTimestamp(std::chrono::duration<double>(1.5)), std::move(component),
                  LoggerVerbosity::info, std::move(message)};
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FileOutputDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("orvanta-file-output-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  std::shared_ptr<FakeSystemLog> systemLog_ = std::make_shared<FakeSystemLog>();
};

TEST_F(FileOutputDelegateTest, StartsAsADebugPeriodicOutput) {
  FileOutputDelegate output(folder_ / "log", LogEntryFormatter::normal(), systemLog_);
  EXPECT_EQ(output.verbosity(), LoggerVerbosity::debug);
  EXPECT_EQ(output.cadence(), LoggingCadence::periodic);
}

TEST_F(FileOutputDelegateTest, BatchesAreAppendedInOrderOneLinePerEntry) {
  auto path = folder_ / "out.log";
  FileOutputDelegate output(path, LogEntryFormatter::normal(), systemLog_);
  output.batchCallback({entry("one"), entry("two")});
  output.batchCallback({entry("caf\xC3\xA9"), entry("four", "")});
  output.waitUntilWritten();
  EXPECT_EQ(readFile(path), "[Test][I] one\n[Test][I] two\n[Test][I] caf\xC3\xA9\n[][I] four\n");
  EXPECT_THAT(systemLog_->records(), IsEmpty());
}

TEST_F(FileOutputDelegateTest, HumanReadableLayoutKeepsAMultiLineMessageOnOneLine) {
  auto path = folder_ / "out.log";
  FileOutputDelegate output(path, LogEntryFormatter::humanReadableTime(), systemLog_);
  output.write({entry("first\nsecond")});
  std::string text = readFile(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_NE(text.find("] [I] first second\n"), std::string::npos) << text;
}

TEST_F(FileOutputDelegateTest, AnEmptyBatchCreatesAMissingFileAndLeavesAnExistingOneAlone) {
  auto path = folder_ / "out.log";
  FileOutputDelegate output(path, LogEntryFormatter::normal(), systemLog_);
  output.write({});
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  output.write({entry("kept")});
  output.write({});
  EXPECT_EQ(readFile(path), "[Test][I] kept\n");
}

TEST_F(FileOutputDelegateTest, AFileRemovedBetweenBatchesIsStartedAgain) {
  auto path = folder_ / "out.log";
  FileOutputDelegate output(path, LogEntryFormatter::normal(), systemLog_);
  output.write({entry("old")});
  fs::remove(path);
  output.write({entry("new")});
  EXPECT_EQ(readFile(path), "[Test][I] new\n");
}

TEST_F(FileOutputDelegateTest, FailuresAreReportedToTheSystemLogAtEveryBatch) {
  auto missingFolder = folder_ / "missing" / "out.log";
  auto target = folder_ / "target";
  { std::ofstream(target) << "untouched"; }
  auto link = folder_ / "link.log";
  fs::create_symlink(target, link);
  auto fifo = folder_ / "fifo.log";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::optional<fs::path> file;
    std::string failure;
  };
  const Case cases[] = {
      {std::nullopt, "Failed to create output stream."},
      {missingFolder, "Unable to open file: " + missingFolder.string()},
      {link, "Unable to open file: " + link.string()},
      {fifo, "Unable to open file: " + fifo.string()},
  };
  for (const Case& c : cases) {
    auto log = std::make_shared<FakeSystemLog>();
    FileOutputDelegate output(c.file, LogEntryFormatter::normal(), log);
    output.write({entry("x")});
    output.batchCallback({entry("y")});
    output.waitUntilWritten();
    std::vector<std::string> texts;
    for (const auto& record : log->records())
      texts.push_back(record.text);
    EXPECT_THAT(texts, ElementsAre(c.failure, c.failure));
    for (const auto& record : log->records())
      EXPECT_EQ(record.category, "FileLogging");
  }
  EXPECT_EQ(readFile(target), "untouched") << "a symbolic link is never followed";
  EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
}

TEST_F(FileOutputDelegateTest, SettingsChangedLaterApplyToTheNextBatch) {
  FileOutputDelegate output(std::nullopt, LogEntryFormatter::normal(), systemLog_);
  output.setFileURL(folder_ / "later.log");
  output.setLogFormatter(LogEntryFormatter::full());
  output.write({entry("x")});
  EXPECT_EQ(readFile(folder_ / "later.log"), "[1.5][Test][I] x\n");
}

// Through the logger, a flush of more records than one memory block holds (and one message larger than a
// block) reaches the file whole, in logged order, with only the levels the output admits; entries logged
// before the last flush are in the file once the output has written.
TEST_F(FileOutputDelegateTest, ALargeFlushThroughTheLoggerArrivesWholeInOrder) {
  auto path = folder_ / "big.log";
  auto output = std::make_shared<FileOutputDelegate>(path, LogEntryFormatter::normal(), systemLog_);
  output->setVerbosity(LoggerVerbosity::info);
  {
    ApplicationLogger logger(5, std::make_shared<ManualScheduler>());
    logger.addDelegate("File", output);
    const std::string huge(3 * LogBlockPool::kBlockSize / 2, 'x');
    std::string expected;
    for (int i = 0; i < 60000; ++i) {
      if (i == 30000) {
        logger.warning("Big", huge);
        expected += "[Big][W] " + huge + "\n";
      }
      logger.debug("Skipped", "not admitted " + std::to_string(i));
      logger.info("Bench", "line " + std::to_string(i));
      expected += "[Bench][I] line " + std::to_string(i) + "\n";
    }
    logger.flush();
    logger.shutdown();
    logger.info("Bench", "after shutdown");
    output->waitUntilWritten();
    const std::string written = readFile(path);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
  }
  EXPECT_THAT(systemLog_->records(), IsEmpty());
}

// An output that takes entries as they come is handed them one at a time, while its earlier writes still run:
// every entry reaches the file once, in logged order, and the admitted levels only.
TEST_F(FileOutputDelegateTest, EntriesHandedOverOneByOneArriveWholeInOrder) {
  auto path = folder_ / "immediate.log";
  auto output = std::make_shared<FileOutputDelegate>(path, LogEntryFormatter::normal(), systemLog_);
  output->setVerbosity(LoggerVerbosity::info);
  output->setCadence(LoggingCadence::immediate);
  ApplicationLogger logger(0, std::make_shared<ManualScheduler>());
  logger.addDelegate("File", output);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    logger.debug("Skipped", "not admitted " + std::to_string(i));
    logger.info("Bench", "line " + std::to_string(i));
    expected += "[Bench][I] line " + std::to_string(i) + "\n";
  }
  logger.shutdown();
  output->waitUntilWritten();
  const std::string written = readFile(path);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
  EXPECT_THAT(systemLog_->records(), IsEmpty());
}

}  // namespace
}  // namespace orvanta
