#include "client/backend/logging/backend_logging_delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/backend/fake_backend_service.h"
#include "client/framework/models/session_model.h"
#include "client/framework/system/build_info.h"

namespace orvanta {
namespace {

using Json = nlohmann::json;

class RecordingBackend final : public FakeBackendService {
 public:
  void sendClientLog(const nlohmann::json& data, std::function<void(BackendCallStatus)> completion) override {
    std::lock_guard lock(mutex_);
    bodies_.push_back(data);
    completions_.push_back(std::move(completion));
  }
  std::vector<Json> bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  void answer(std::size_t index, BackendCallStatus status) {
    std::function<void(BackendCallStatus)> completion;
    {
      std::lock_guard lock(mutex_);
      completion = completions_.at(index);
    }
    completion(status);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Json> bodies_;
  std::vector<std::function<void(BackendCallStatus)>> completions_;
};

LogEntry entry(std::string message,
               LoggerVerbosity level = LoggerVerbosity::info,
               std::string component = "Test",
               double seconds = 1'700'000'000.25) {
  LogEntry value;
  value.timestamp = LogTimestamp(std::chrono::duration<double>(seconds));
  value.component = std::move(component);
  value.verbosity = level;
  value.message = std::move(message);
  return value;
}

std::vector<std::string> messages(const Json& body) {
  std::vector<std::string> out;
  for (const auto& line : body["lines"])
    out.push_back(line["message"].get<std::string>());
  return out;
}

class BackendLoggingDelegateTest : public ::testing::Test {
 protected:
  std::shared_ptr<BackendLoggingDelegate> make() {
    BackendLoggingDelegate::Sources sources;
    sources.networkSatisfied = [this] { return network_.load(); };
    sources.backend = [this]() -> std::shared_ptr<BackendService> {
      return hasBackend_ ? backend_ : nullptr;
    };
    sources.session = [this] {
      std::lock_guard lock(mutex_);
      return session_;
    };
    sources.clientVersion = "3.1.0 (77)";
    sources.pid = "4242";
    sources.deviceSignatureID = [] { return "sig-1"; };
    sources.fileWarning = [this](const std::string& text) {
      std::lock_guard lock(mutex_);
      warnings_.push_back(text);
    };
    return std::make_shared<BackendLoggingDelegate>(std::move(sources));
  }

  std::atomic<bool> network_{true};
  std::atomic<bool> hasBackend_{true};
  std::shared_ptr<RecordingBackend> backend_ = std::make_shared<RecordingBackend>();
  std::mutex mutex_;
  std::optional<SessionModel> session_;
  std::vector<std::string> warnings_;
};

TEST(BackendLoggingLineTest, LinesCarryTimeLayoutAndConsecutiveOrder) {
  const Json first = BackendLoggingDelegate::formatLine(
      entry("first line\nsecond line", LoggerVerbosity::warning, "Session Controller"));
  const Json second = BackendLoggingDelegate::formatLine(entry("plain", LoggerVerbosity::error, ""));
  EXPECT_EQ(first["message"], "[1700000000.25][Session Controller][W] first line second line");
  EXPECT_EQ(second["message"], "[1700000000.25][][E] plain");
  EXPECT_DOUBLE_EQ(first["ts"].get<double>(), 1'700'000'000'250.0);
  EXPECT_TRUE(first["ts"].is_number_float());
  EXPECT_EQ(second["order"].get<std::int64_t>(), first["order"].get<std::int64_t>() + 1);
}

TEST(BackendLoggingLineTest, TheClientVersionHasPlaceholdersForMissingParts) {
  BuildInfo build;
  EXPECT_EQ(BackendLoggingDelegate::clientVersion(build), "-.-.- (--)");
  build.shortVersion = "3.12.7";
  EXPECT_EQ(BackendLoggingDelegate::clientVersion(build), "3.12.7 (--)");
  build.buildVersion = "250";
  EXPECT_EQ(BackendLoggingDelegate::clientVersion(build), "3.12.7 (250)");
}

TEST_F(BackendLoggingDelegateTest, TheBodyNamesTheClientAndOnlyAnExistingSession) {
  auto delegate = make();
  delegate->batchCallback({entry("before the session")});
  {
    std::lock_guard lock(mutex_);
    session_ = SessionModel{};
    session_->sessionID = "s-77";
    session_->sessionConfig = SupportConfig{};
    session_->sessionConfig->pin = 123456;
    session_->sessionConfig->organizationId = 9;
  }
  delegate->batchCallback({entry("in the session")});

  auto bodies = backend_->bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]["client_name"], "Orvanta.Support");
  EXPECT_EQ(bodies[0]["client_version"], "3.1.0 (77)");
  EXPECT_EQ(bodies[0]["pid"], "4242");
  EXPECT_EQ(bodies[0]["sig"], "sig-1");
  EXPECT_FALSE(bodies[0].contains("pin"));
  EXPECT_FALSE(bodies[0].contains("code"));
  EXPECT_FALSE(bodies[0].contains("org_id"));
  EXPECT_EQ(bodies[1]["pin"], 123456);
  EXPECT_EQ(bodies[1]["code"], "s-77");
  EXPECT_EQ(bodies[1]["org_id"], 9);
  EXPECT_EQ(messages(bodies[1]), (std::vector<std::string>{"[1700000000.25][Test][I] in the session"}));
}

TEST_F(BackendLoggingDelegateTest, NothingGoesWhileTheNetworkOrTheBackEndIsMissingAndEverythingGoesAfter) {
  auto delegate = make();
  network_ = false;
  delegate->batchCallback({entry("a"), entry("b")});
  hasBackend_ = false;
  network_ = true;
  delegate->batchCallback({entry("c")});
  EXPECT_TRUE(backend_->bodies().empty());
  EXPECT_EQ(delegate->waitingLines(), 3u);

  hasBackend_ = true;
  delegate->batchCallback({});
  delegate->batchCallback({});
  auto bodies = backend_->bodies();
  ASSERT_EQ(bodies.size(), 1u) << "an empty flush with nothing waiting sends nothing";
  EXPECT_EQ(bodies[0]["lines"].size(), 3u);
  EXPECT_EQ(delegate->waitingLines(), 0u);
}

TEST_F(BackendLoggingDelegateTest, FailedLinesGoAgainFirstWithTheirTimeAndOrder) {
  auto delegate = make();
  delegate->batchCallback({entry("10"), entry("11")});
  backend_->answer(0, BackendCallStatus::networkError("Internal Server Error", 500));
  delegate->batchCallback({entry("20")});
  backend_->answer(1, BackendCallStatus::of(BackendCallStatus::Kind::success));
  delegate->batchCallback({});

  auto bodies = backend_->bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[1]["lines"][0], bodies[0]["lines"][0]);
  EXPECT_EQ(bodies[1]["lines"][1], bodies[0]["lines"][1]);
  EXPECT_EQ(bodies[1]["lines"][2]["message"], "[1700000000.25][Test][I] 20");
  EXPECT_EQ(delegate->waitingLines(), 0u);
}

TEST_F(BackendLoggingDelegateTest, BeyondTheLimitTheOldestLinesAreDroppedWithOneWarningPerOverflow) {
  auto delegate = make();
  network_ = false;
  std::vector<LogEntry> batch;
  for (std::size_t i = 0; i < BackendLoggingDelegate::kLineLimit + 5; ++i)
    batch.push_back(entry(std::to_string(i)));
  delegate->batchCallback(batch);
  delegate->batchCallback({entry("later")});
  EXPECT_EQ(delegate->waitingLines(), BackendLoggingDelegate::kLineLimit);
  {
    std::lock_guard lock(mutex_);
    ASSERT_EQ(warnings_.size(), 1u);
  }

  network_ = true;
  delegate->batchCallback({});
  auto bodies = backend_->bodies();
  ASSERT_EQ(bodies.size(), 1u);
  const auto sent = messages(bodies[0]);
  ASSERT_EQ(sent.size(), BackendLoggingDelegate::kLineLimit);
  EXPECT_EQ(sent.front(), "[1700000000.25][Test][I] 6");
  EXPECT_EQ(sent.back(), "[1700000000.25][Test][I] later");

  // A failed upload puts them back; a new overflow warns again.
  backend_->answer(0, BackendCallStatus::of(BackendCallStatus::Kind::unknownFailure));
  network_ = false;
  delegate->batchCallback({entry("newest")});
  EXPECT_EQ(delegate->waitingLines(), BackendLoggingDelegate::kLineLimit);
  std::lock_guard lock(mutex_);
  EXPECT_EQ(warnings_.size(), 2u);
}

}  // namespace
}  // namespace orvanta
