#include "client/backend/the_backend_service.h"

#include <gtest/gtest.h>

#include "client/backend/backend_responses.h"
#include "client/config/command_line_arguments.h"
#include "client/config/main_config.h"
#include "client/framework/crypto/request_signature.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Kind = BackendCallStatus::Kind;

// Records what the service sends and answers from the test.
class FakeRequestService final : public RequestService {
 public:
  struct Sent {
    HTTPRequest request;
    BodyDecoder decode;
    std::function<void(CallResult)> completion;
  };

  void send(const HTTPRequest& request,
            std::string_view,
            BodyDecoder decode,
            std::function<void(CallResult)> completion) override {
    sent.push_back({request, std::move(decode), std::move(completion)});
  }
  std::shared_ptr<TransferTask> makeDownloadTask(const std::string&, DownloadLimits) override {
    return nullptr;
  }
  std::shared_ptr<TransferTask> makeUploadTask(UploadRequest request,
                                               std::string,
                                               std::function<void(TransferOutcome)> completion) override {
    uploads.emplace_back(std::move(request), std::move(completion));
    return nullptr;
  }
  void setProgressDelegate(std::weak_ptr<RestClientDelegate> d) override { delegate = std::move(d); }
  void setCertificateWarningCallback(CertificateWarningCallback) override {}
  void clearAcceptedCertificates() override { ++cleared; }

  // Answers the last request with a 2xx body, as the core does.
  // The completion is moved out first: it may send the next request, which grows `sent` under it.
  void answer(std::string_view body) {
    auto decode = sent.back().decode;
    auto completion = std::move(sent.back().completion);
    if (decode(body, {}))
      completion({});
    else
      completion({TransportError::deserializationFailed(), std::nullopt});
  }
  void fail(TransportError error, std::optional<nlohmann::json> body = std::nullopt) {
    auto completion = std::move(sent.back().completion);
    completion({std::move(error), std::move(body)});
  }

  std::vector<Sent> sent;
  std::vector<std::pair<UploadRequest, std::function<void(TransferOutcome)>>> uploads;
  std::weak_ptr<RestClientDelegate> delegate;
  int cleared = 0;
};

struct StartResult {
  std::optional<SupportData> data;
  BackendCallStatus status;
  std::optional<std::string> message;
  int calls = 0;
};

class TheBackendServiceTest : public testing::Test {
 protected:
  TheBackendServiceTest()
      : arguments_({"Orvanta", "api_base_url=https://override.test"}, "user", "/opt/orvanta/Orvanta"),
        config_(arguments_,
                [] {
                  ClientConfiguration configuration;
                  configuration.apiBaseURL = "https://api.test";
                  configuration.edgeAPIBaseURL = "https://edge.test";
                  return configuration;
                }),
        signer_([] { return std::nullopt; }, [] { return std::chrono::system_clock::now(); }),
        requests_(std::make_shared<FakeRequestService>()),
        service_(requests_, TheBackendService::Dependencies{&config_, &signer_, "1.2.3", "45"}) {}

  // Completions never answered hold the service's state, which holds the fake: drop them.
  ~TheBackendServiceTest() override {
    requests_->sent.clear();
    requests_->uploads.clear();
  }

  void start(const std::optional<SessionConnectionInfo>& info, StartResult& result) {
    service_.startSupportMeeting("123456789", info, false,
                                 [&result](std::optional<SupportData> data, BackendCallStatus status,
                                           std::optional<std::string> message) {
                                   result.data = std::move(data);
                                   result.status = status;
                                   result.message = std::move(message);
                                   ++result.calls;
                                 });
  }

  static SessionConnectionInfo rsSession() {
    return {"https://rs.test/api", SessionPlatform::remoteSupport, "host-token-1", "device-1"};
  }

  CommandLineArguments arguments_;
  MainConfig config_;
  RequestSigner signer_;
  std::shared_ptr<FakeRequestService> requests_;
  TheBackendService service_;
};

TEST_F(TheBackendServiceTest, StartSupportMeetingOutcomes) {
  service_.setClientName("mac-pkg");
  struct Case {
    const char* name;
    std::function<void(FakeRequestService&)> answer;
    BackendCallStatus status;
    bool record;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"plain success", [](FakeRequestService& r) { r.answer(R"({"hostAuthToken":"h2"})"); },
       BackendCallStatus::of(Kind::success), true, std::nullopt},
      {"a message is a failure that keeps the record",
       [](FakeRequestService& r) { r.answer(R"({"message":"Stream already running"})"); },
       BackendCallStatus::networkError("Stream already running", -1), true, "Stream already running"},
      {"undecodable answer", [](FakeRequestService& r) { r.answer(R"({"message":5})"); },
       BackendCallStatus::of(Kind::failedToDeserializeResponseIntoDictionary), false,
       "Response deserialization failed"},
      {"session ended",
       [](FakeRequestService& r) { r.fail(TransportError::serverError(404), nlohmann::json::object()); },
       BackendCallStatus::of(Kind::sessionEnded), false, "Server responded with: 404"},
  };
  for (const auto& c : cases) {
    StartResult result;
    start(rsSession(), result);
    ASSERT_FALSE(requests_->sent.empty()) << c.name;
    const auto& request = requests_->sent.back().request;
    EXPECT_EQ(request.baseURL, "https://rs.test/api") << c.name;
    EXPECT_EQ(request.path, "startSupportStream") << c.name;
    EXPECT_NE(request.body->find(R"("host_auth_token":"host-token-1")"), std::string::npos) << c.name;
    EXPECT_NE(request.body->find(R"("version":"1.2.3.45")"), std::string::npos) << c.name;
    c.answer(*requests_);
    EXPECT_EQ(result.calls, 1) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.data.has_value(), c.record) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
  }
}

TEST_F(TheBackendServiceTest, StartSupportMeetingCompletesOnEveryPath) {
  test::LogCapture capture;
  StartResult noInfo;
  start(std::nullopt, noInfo);
  EXPECT_EQ(noInfo.calls, 1);
  EXPECT_EQ(noInfo.status, BackendCallStatus::of(Kind::unknownFailure));
  EXPECT_EQ(noInfo.message, "startSupportMeeting failed: connectionInfo is nil. Call initiateSupport first.");

  StartResult noName;
  start(rsSession(), noName);
  EXPECT_EQ(noName.calls, 1);
  EXPECT_EQ(noName.message,
            "startSupportMeeting failed: clientName not set. Call BackendService.setClientName() first.");

  TheBackendService withoutCore(nullptr, TheBackendService::Dependencies{&config_, &signer_, "1", "2"});
  withoutCore.setClientName("mac-pkg");
  StartResult noCore;
  withoutCore.startSupportMeeting(
      "1", rsSession(), false,
      [&](std::optional<SupportData>, BackendCallStatus s, std::optional<std::string> m) {
        noCore.status = s;
        noCore.message = std::move(m);
        ++noCore.calls;
      });
  EXPECT_EQ(noCore.calls, 1);
  EXPECT_EQ(noCore.message, "startSupportMeeting failed: requestService is nil");

  // A Live session sends nothing and gets the minimal record for its identifier.
  StartResult live;
  start(SessionConnectionInfo{"https://live.test", SessionPlatform::live, "live-id", "live-id"}, live);
  EXPECT_EQ(live.calls, 1);
  EXPECT_EQ(live.status, BackendCallStatus::of(Kind::success));
  ASSERT_TRUE(live.data);
  EXPECT_EQ(live.data->hostAuthToken, "live-id");
  EXPECT_TRUE(requests_->sent.empty());

  // The code is logged masked, never whole.
  EXPECT_TRUE(capture.waitForContaining("Backend Service", "startSupportMeeting(sessionCode: "));
  for (const auto& entry : capture.entries())
    EXPECT_EQ(entry.message.find("123456789"), std::string::npos) << entry.message;
}

TEST_F(TheBackendServiceTest, OnlyCodesWithOtherThanNumberCharactersFallBackToLive) {
  struct Case {
    const char* code;
    bool fallsBack;
  };
  const Case cases[] = {
      {"", false},  // the empty code counts as numeric
      {"0123456789", false},
      {"\xd9\xa1\xd9\xa2\xd9\xa3", false},  // Arabic-Indic digits are number characters too
      {"\xef\xbc\x91\xef\xbc\x92", false},  // so are full-width ones
      {"12a", true},
      {"12 3", true},
      {"\xff", true},  // not UTF-8
  };
  for (const auto& c : cases) {
    requests_->sent.clear();
    std::optional<BackendCallStatus> status;
    service_.initiateSupport(c.code,
                             [&](std::optional<SessionInitiationData>, BackendCallStatus s) { status = s; });
    ASSERT_EQ(requests_->sent.size(), 1u) << c.code;
    EXPECT_EQ(requests_->sent[0].request.path, "support/connectsecure");
    requests_->fail(TransportError::serverError(500), nlohmann::json::object());
    if (c.fallsBack) {
      ASSERT_EQ(requests_->sent.size(), 2u) << c.code;
      EXPECT_EQ(requests_->sent[1].request.path, "live/connect");
      requests_->fail(TransportError::serverError(404));
      EXPECT_EQ(status, BackendCallStatus::of(Kind::sessionEnded)) << c.code;
    } else {
      EXPECT_EQ(requests_->sent.size(), 1u) << c.code;
      EXPECT_EQ(status, BackendCallStatus::networkError("Unknown", 500)) << c.code;
    }
  }
}

TEST_F(TheBackendServiceTest, EndSupportForgetsTheLiveSessionFoundByDiscovery) {
  test::LogCapture capture;
  std::optional<SessionInitiationData> found;
  service_.initiateSupport("abc123", [&](std::optional<SessionInitiationData> data, BackendCallStatus) {
    found = std::move(data);
  });
  requests_->fail(TransportError::serverError(404));
  ASSERT_EQ(requests_->sent.size(), 2u);
  requests_->answer(R"({"id":"live-1","servers":{"live":{"endpoint":"wss://live.test"}}})");
  ASSERT_TRUE(found.has_value());
  ASSERT_TRUE(service_.liveConnectionInfo().has_value());
  EXPECT_EQ(service_.liveConnectionInfo()->endpoint, "wss://live.test");

  const auto before = requests_->sent.size();
  service_.endSupport();
  EXPECT_FALSE(service_.liveConnectionInfo().has_value());
  EXPECT_EQ(requests_->sent.size(), before);  // nothing goes to the server
  EXPECT_TRUE(capture.waitFor("Backend Service", "endSupport: clearing liveConnectionInfo"));
}

TEST_F(TheBackendServiceTest, UploadOutcomes) {
  struct Case {
    TransferOutcome outcome;
    BackendCallStatus status;
    int httpStatus;
  };
  const Case cases[] = {
      {{200, "{}", std::nullopt}, BackendCallStatus::of(Kind::success), 200},
      {{201, "{}", std::nullopt}, BackendCallStatus::networkError("Unknown", 201), 201},
      {{404, "", std::nullopt}, BackendCallStatus::of(Kind::sessionEnded), 404},
      {{403, "", std::nullopt}, BackendCallStatus::of(Kind::authenticationError), 403},
      {{std::nullopt, std::nullopt, PlatformError{-1001, "timed out"}},
       BackendCallStatus::networkError("HTTPURLResponse is missing.", -1001),
       -1},
  };
  for (const auto& c : cases) {
    std::optional<BackendCallStatus> status;
    int httpStatus = 0;
    service_.uploadTask({.url = "https://files.test/up"}, "data",
                        [&](std::optional<std::string>, BackendCallStatus s, int code) {
                          status = s;
                          httpStatus = code;
                        });
    requests_->uploads.back().second(c.outcome);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(httpStatus, c.httpStatus);
  }
}

TEST_F(TheBackendServiceTest, ClientLogsPublishersAndLifetime) {
  std::optional<BackendCallStatus> logStatus;
  service_.sendClientLog({{"sig", "x"}}, [&](BackendCallStatus s) { logStatus = s; });
  ASSERT_EQ(requests_->sent.size(), 1u);
  EXPECT_EQ(requests_->sent[0].request.path, "support/clientLog");
  EXPECT_EQ(requests_->sent[0].request.baseURL, "https://api.test");
  requests_->fail(TransportError::serverError(500), nlohmann::json{{"refcode", "invalid_api_key"}});
  EXPECT_EQ(logStatus, BackendCallStatus::of(Kind::invalidApiKey));

  // Every task of the core reaches the publishers, plain requests included.
  std::vector<TaskCompletion> completions;
  std::vector<TransferProgress> progress;
  std::vector<DownloadCompletion> downloads;
  auto a =
      service_.uploadCompletionPublisher().sink([&](const TaskCompletion& c) { completions.push_back(c); });
  auto b = service_.uploadProgressPublisher().sink([&](const TransferProgress& p) { progress.push_back(p); });
  auto c = service_.downloadCompletionPublisher().sink(
      [&](const DownloadCompletion& d) { downloads.push_back(d); });
  auto delegate = requests_->delegate.lock();
  ASSERT_TRUE(delegate);
  delegate->taskCompleted(7, std::nullopt);
  delegate->uploadProgress(8, 10, 20);
  delegate->downloadFinished(9, "/tmp/x");
  EXPECT_EQ(completions, (std::vector<TaskCompletion>{{7, std::nullopt}}));
  EXPECT_EQ(progress, (std::vector<TransferProgress>{{8, 10, 20}}));
  EXPECT_EQ(downloads, (std::vector<DownloadCompletion>{{9, "/tmp/x"}}));

  service_.clearAcceptedCertificates();
  EXPECT_EQ(requests_->cleared, 1);

  // initialize applies the command line's address overrides.
  service_.initialize();
  EXPECT_EQ(config_.BaseUrl(), "https://override.test");
}

}  // namespace
}  // namespace orvanta
