// The back-end log upload against the Node peer's HTTPS back end: the request's body, the repeat of failed
// lines, the held-back upload without network and the bound on waiting lines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/backend/http/backend_peer_fixture.h"
#include "client/backend/the_backend_service.h"
#include "client/framework/models/session_model.h"
#include "client/framework/system/build_info.h"
#include "client/backend/logging/backend_logging_delegate.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

LogEntry entry(std::string message, double seconds = 1'765'000'000.5) {
  LogEntry value;
  value.timestamp = LogTimestamp(std::chrono::duration<double>(seconds));
  value.component = "Session Controller";
  value.verbosity = LoggerVerbosity::info;
  value.message = std::move(message);
  return value;
}

class BackendLoggingTest : public test::BackendPeerTest {
 protected:
  void SetUp() override {
    test::BackendPeerTest::SetUp();
    if (HasFatalFailure())
      return;
    backend_ = std::make_shared<TheBackendService>(
        makeCore(), TheBackendService::Dependencies{config_.get(), signer_.get(), "3.1.0", "77"});
    BackendLoggingDelegate::Sources sources;
    sources.networkSatisfied = [this] { return network_.load(); };
    sources.backend = [this]() -> std::shared_ptr<BackendService> { return backend_; };
    sources.session = [this] {
      std::lock_guard lock(mutex_);
      return session_;
    };
    sources.clientVersion = BackendLoggingDelegate::clientVersion(BuildInfo{});
    sources.pid = "31337";
    sources.deviceSignatureID = [] { return "9f0c2a4e-sig"; };
    sources.fileWarning = [](const std::string&) {};
    delegate_ = std::make_shared<BackendLoggingDelegate>(std::move(sources));
  }

  void scriptAnswer(int status) {
    peer_->script({{"route", "support/clientLog"}, {"status", status}, {"body", ""}});
  }

  // The client-log bodies the peer received, once there are `count` of them.
  std::vector<Json> bodies(std::size_t count) {
    std::vector<Json> found;
    test::eventually(
        [&] {
          found.clear();
          const Json seen = peer_->requests();
          for (const auto& request : seen)
            if (request["url"] == "/api/support/clientLog")
              found.push_back(Json::parse(request["body"].get<std::string>()));
          return found.size() >= count;
        },
        15s);
    return found;
  }

  std::atomic<bool> network_{true};
  std::shared_ptr<TheBackendService> backend_;
  std::shared_ptr<BackendLoggingDelegate> delegate_;
  std::mutex mutex_;
  std::optional<SessionModel> session_;
};

TEST_F(BackendLoggingTest, TheBodyCarriesTheClientAlwaysAndTheSessionOnlyWhenThereIsOne) {
  scriptAnswer(200);
  scriptAnswer(200);
  delegate_->batchCallback({entry("first")});
  ASSERT_EQ(bodies(1).size(), 1u);
  {
    std::lock_guard lock(mutex_);
    session_ = SessionModel{};
    session_->sessionID = "s-123";
    session_->sessionConfig = SupportConfig{};
    session_->sessionConfig->pin = 987654;
    session_->sessionConfig->organizationId = 12;
  }
  delegate_->batchCallback({entry("second")});
  const auto sent = bodies(2);
  ASSERT_EQ(sent.size(), 2u);

  EXPECT_EQ(sent[0]["client_name"], "Orvanta.Support");
  EXPECT_EQ(sent[0]["client_version"], "-.-.- (--)");
  EXPECT_EQ(sent[0]["pid"], "31337");
  EXPECT_EQ(sent[0]["sig"], "9f0c2a4e-sig");
  for (const char* key : {"pin", "code", "org_id"})
    EXPECT_FALSE(sent[0].contains(key)) << key;
  ASSERT_EQ(sent[0]["lines"].size(), 1u);
  EXPECT_EQ(sent[0]["lines"][0]["message"], "[1765000000.5][Session Controller][I] first");
  EXPECT_DOUBLE_EQ(sent[0]["lines"][0]["ts"].get<double>(), 1'765'000'000'500.0);

  EXPECT_EQ(sent[1]["pin"], 987654);
  EXPECT_EQ(sent[1]["code"], "s-123");
  EXPECT_EQ(sent[1]["org_id"], 12);
  EXPECT_EQ(sent[1]["lines"][0]["order"].get<std::int64_t>(),
            sent[0]["lines"][0]["order"].get<std::int64_t>() + 1);
}

TEST_F(BackendLoggingTest, AFailedUploadGoesAgainFirstWithItsTimesAndOrder) {
  scriptAnswer(500);
  scriptAnswer(200);
  delegate_->batchCallback({entry("a"), entry("b")});
  ASSERT_EQ(bodies(1).size(), 1u);
  ASSERT_TRUE(test::eventually([&] { return delegate_->waitingLines() == 2; }, 15s));
  delegate_->batchCallback({entry("c")});
  const auto sent = bodies(2);
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[1]["lines"].size(), 3u);
  EXPECT_EQ(sent[1]["lines"][0], sent[0]["lines"][0]);
  EXPECT_EQ(sent[1]["lines"][1], sent[0]["lines"][1]);
  EXPECT_EQ(sent[1]["lines"][2]["message"], "[1765000000.5][Session Controller][I] c");
  EXPECT_TRUE(test::eventually([&] { return delegate_->waitingLines() == 0; }, 15s));
}

TEST_F(BackendLoggingTest, NothingGoesWithoutNetworkAndBeyondTheBoundTheOldestLinesAreDropped) {
  network_ = false;
  std::vector<LogEntry> batch;
  for (std::size_t i = 0; i < BackendLoggingDelegate::kLineLimit + 3; ++i)
    batch.push_back(entry("line " + std::to_string(i)));
  delegate_->batchCallback(batch);
  delegate_->batchCallback({});
  // Lines leave the waiting ones when they are sent: all of them still wait, so none went.
  EXPECT_EQ(delegate_->waitingLines(), BackendLoggingDelegate::kLineLimit);
  EXPECT_TRUE(bodies(0).empty());

  scriptAnswer(200);
  network_ = true;
  delegate_->batchCallback({});
  const auto sent = bodies(1);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0]["lines"].size(), BackendLoggingDelegate::kLineLimit);
  EXPECT_EQ(sent[0]["lines"][0]["message"], "[1765000000.5][Session Controller][I] line 3");
  EXPECT_EQ(sent[0]["lines"][BackendLoggingDelegate::kLineLimit - 1]["message"],
            "[1765000000.5][Session Controller][I] line 10002");
}

}  // namespace
}  // namespace orvanta
