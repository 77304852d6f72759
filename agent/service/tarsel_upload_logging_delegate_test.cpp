#include "agent/service/tarsel_upload_logging_delegate.h"

#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "agent/service/storage_key.h"
#include "agent/service/the_storage_service.h"
#include "base/manual_scheduler.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvanta::LogEntry;
using orvanta::LoggerVerbosity;

orvanta::LogTimestamp at(double seconds) {
  return orvanta::LogTimestamp(std::chrono::duration<double>(seconds));
}

class UploadLoggingTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarsel-upload-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    TheStorageService::Options options;
    options.folder = folder_;
    options.log = [](LoggerVerbosity, std::string) {};
    storage_ = std::make_shared<TheStorageService>(std::move(options));
    storage_->set("true", StorageKey::uploadLog);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<TarselUploadLoggingDelegate> make(std::size_t limit = 10000) {
    TarselUploadLoggingDelegate::Options options;
    options.storage = storage_;
    options.scheduler = scheduler_;
    options.failedLineLimit = limit;
    options.socketId = [this] { return socketId_; };
    options.upload = [this](nlohmann::json lines, TarselUploadLoggingDelegate::UploadDone done) {
      uploads_.push_back(lines);
      done(serverDown_);
      return true;
    };
    return std::make_unique<TarselUploadLoggingDelegate>(std::move(options));
  }

  static std::vector<std::string> messages(const nlohmann::json& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
      out.push_back(line["message"]);
    return out;
  }

  void log(TarselUploadLoggingDelegate& output, const std::string& message, double seconds = 1.0) {
    output.batchCallback({LogEntry{at(seconds), "C", LoggerVerbosity::info, message}});
  }

  fs::path folder_;
  std::shared_ptr<TheStorageService> storage_;
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::optional<std::string> socketId_;
  bool serverDown_ = false;
  std::vector<nlohmann::json> uploads_;
};

TEST(UploadLineTest, LineFormatSecondsAndLevelLetters) {
  EXPECT_EQ(TarselUploadLoggingDelegate::lineFor(
                LogEntry{at(1700000000.5), "Socket", LoggerVerbosity::warning, "x"}),
            "[1700000000.5][Socket][W] x");
  EXPECT_EQ(TarselUploadLoggingDelegate::lineFor(LogEntry{at(12), "A", LoggerVerbosity::trace, "a\nb\nc"}),
            "[12.0][A][T] a b c");
  EXPECT_EQ(TarselUploadLoggingDelegate::lineFor(LogEntry{at(1), "A", LoggerVerbosity::status, ""}),
            "[1.0][A][S] ");
  TLLogMessage message("m", at(1700000000.5), 3, "noWS");
  EXPECT_EQ(message.data["ts"], 1700000000500);
  EXPECT_EQ(message.data["order"], 3);
}

TEST_F(UploadLoggingTest, EveryFiveSecondsTheQueuedLinesGoInOrder) {
  auto output = make();
  log(*output, "a");
  socketId_ = "sock-1";
  log(*output, "b");
  log(*output, "c");
  scheduler_->advance(4999ms);
  EXPECT_TRUE(uploads_.empty());
  scheduler_->advance(1ms);
  ASSERT_EQ(uploads_.size(), 1u);
  const auto& lines = uploads_[0];
  EXPECT_EQ(messages(lines), (std::vector<std::string>{"[1.0][C][I] a", "[1.0][C][I] b", "[1.0][C][I] c"}));
  EXPECT_EQ(lines[0]["order"], 0);
  EXPECT_EQ(lines[1]["order"], 1);
  EXPECT_EQ(lines[2]["order"], 2);
  EXPECT_EQ(lines[0]["wsUID"], "noWS");
  EXPECT_EQ(lines[1]["wsUID"], "sock-1");
  // Quiet cycles send nothing.
  scheduler_->advance(10s);
  EXPECT_EQ(uploads_.size(), 1u);
}

TEST_F(UploadLoggingTest, FailedLinesFollowTheNewerOnesOnceTheServerIsBack) {
  auto output = make();
  serverDown_ = true;
  log(*output, "old1");
  log(*output, "old2");
  scheduler_->advance(5s);
  log(*output, "mid");
  scheduler_->advance(5s);
  EXPECT_EQ(output->failedCount(), 3u);
  serverDown_ = false;
  log(*output, "new");
  scheduler_->advance(5s);
  ASSERT_EQ(uploads_.size(), 3u);
  EXPECT_EQ(messages(uploads_[2]), (std::vector<std::string>{"[1.0][C][I] new", "[1.0][C][I] mid",
                                                             "[1.0][C][I] old1", "[1.0][C][I] old2"}));
  EXPECT_EQ(output->failedCount(), 0u);
}

TEST_F(UploadLoggingTest, FailedLinesAreBoundedKeepingTheNewest) {
  auto output = make(3);
  serverDown_ = true;
  for (const char* text : {"1", "2", "3", "4", "5"})
    log(*output, text);
  scheduler_->advance(5s);
  EXPECT_EQ(output->failedCount(), 3u);
  serverDown_ = false;
  scheduler_->advance(5s);
  ASSERT_EQ(uploads_.size(), 2u);
  EXPECT_EQ(messages(uploads_[1]),
            (std::vector<std::string>{"[1.0][C][I] 3", "[1.0][C][I] 4", "[1.0][C][I] 5"}));
}

TEST_F(UploadLoggingTest, SwitchedOffUploadsDropNewQueuedAndFailedLines) {
  auto output = make();
  serverDown_ = true;
  log(*output, "failed");
  scheduler_->advance(5s);
  log(*output, "queued");
  for (const char* value : {"false", "TRUE", ""}) {
    storage_->set(value, StorageKey::uploadLog);
    log(*output, "dropped");
  }
  EXPECT_EQ(output->queuedCount(), 1u);
  scheduler_->advance(5s);
  EXPECT_EQ(uploads_.size(), 1u);
  EXPECT_EQ(output->queuedCount(), 0u);
  EXPECT_EQ(output->failedCount(), 0u);
}

TEST_F(UploadLoggingTest, TheWholeGroupKeyIsMaskedAPartIsNot) {
  storage_->set("GK-secret-1234", StorageKey::groupKey);
  auto output = make();
  log(*output, "key GK-secret-1234 and part GK-secret");
  scheduler_->advance(5s);
  ASSERT_EQ(uploads_.size(), 1u);
  const std::string line = uploads_[0][0]["message"];
  EXPECT_EQ(line.find("GK-secret-1234"), std::string::npos);
  EXPECT_NE(line.find("part GK-secret"), std::string::npos);
}

}  // namespace
}  // namespace tarsel
