// The request core and the back-end service against the peer's HTTPS back end: what goes on the wire, how
// answers become outcomes, pinning and the user's "continue", and file transfer with progress.

#include "client/backend/http/core_request_http_service.h"

#include <atomic>
#include <filesystem>
#include <future>

#include <gtest/gtest.h>

#include "client/backend/backend_requests.h"
#include "client/backend/backend_responses.h"
#include "client/backend/http/backend_peer_fixture.h"
#include "client/backend/the_backend_service.h"
#include "client/config/command_line_arguments.h"
#include "client/config/main_config.h"
#include "client/framework/crypto/certificate_info.h"
#include "client/framework/crypto/request_signature.h"
#include "platform/net/fake_http_client.h"
#include "tests/peer/backend_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Kind = BackendCallStatus::Kind;
using test::header;
using test::Outcome;

class CoreRequestHTTPServiceTest : public test::BackendPeerTest {};

TEST_F(CoreRequestHTTPServiceTest, RequestsGoOutByteExact) {
  test::LogCapture capture;
  auto core = makeCore();
  peer_->script({{"route", "support/connectsecure"},
                 {"status", 200},
                 {"json", {{"hello", "world"}}},
                 {"secure", true}});
  const auto discovery = initiate(*core);
  ASSERT_TRUE(discovery.record) << (discovery.error ? discovery.error->errorDescription() : "");
  EXPECT_EQ(discovery.record->rawDictionary, nlohmann::json({{"hello", "world"}}));

  TheBackendService service(core,
                            TheBackendService::Dependencies{config_.get(), signer_.get(), "3.1.0", "77"});
  service.setClientName("mac-pkg");
  peer_->script(
      {{"route", "startSupportStream"}, {"status", 200}, {"json", {{"hostAuthToken", "join-token-9"}}}});
  std::promise<BackendCallStatus> started;
  service.startSupportMeeting(
      "123456789",
      SessionConnectionInfo{peer_->baseUrl() + "/rs7", SessionPlatform::remoteSupport, "host-token-1", ""},
      true, [&](std::optional<SupportData> data, BackendCallStatus status, std::optional<std::string>) {
        EXPECT_TRUE(data && data->hostAuthToken == "join-token-9");
        started.set_value(status);
      });
  ASSERT_EQ(started.get_future().get(), BackendCallStatus::of(Kind::success));

  peer_->script({{"route", "support/clientLog"}, {"status", 200}, {"body", ""}});
  std::promise<BackendCallStatus> logged;
  service.sendClientLog({{"sig", "abc"}, {"entries", {1, 2}}},
                        [&](BackendCallStatus s) { logged.set_value(s); });
  ASSERT_EQ(logged.get_future().get(), BackendCallStatus::of(Kind::success));

  // A GET drops the base address's query; a POST without body still says its length.
  std::promise<void> got;
  HTTPRequest get = BackendRequests::genericGet("upload", *config_);
  get.baseURL += "?drop=me";
  core->send<EmptyResponse>(get, [&](auto, auto, auto) { got.set_value(); });
  got.get_future().get();
  std::promise<void> posted;
  HTTPRequest bodiless;
  bodiless.baseURL = peer_->baseUrl();
  bodiless.path = "upload";
  core->send<EmptyResponse>(bodiless, [&](auto, auto, auto) { posted.set_value(); });
  posted.get_future().get();

  const auto seen = peer_->requests();
  ASSERT_EQ(seen.size(), 5u) << seen.dump();
  EXPECT_EQ(seen[0]["method"], "POST");
  EXPECT_EQ(seen[0]["url"], "/api/support/connectsecure");
  EXPECT_EQ(seen[0]["body"], R"({"code":"123456789","include_brand_data":true,"server_tag":"default"})");
  EXPECT_EQ(header(seen[0], "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(header(seen[0], "Content-Length"), "69");
  EXPECT_EQ(header(seen[0], "X-Debug-Trace-Id").size(), 163u);
  EXPECT_EQ(seen[0]["signatureValid"], true);

  EXPECT_EQ(seen[1]["url"], "/api/rs7/startSupportStream");
  EXPECT_EQ(seen[1]["body"], R"({"client-app":{"name":"mac-pkg","platform":"macos","version":"3.1.0.77"},)"
                             R"("host_auth_token":"host-token-1","recording_opt_out_confirm":true,)"
                             R"("session_code":"123456789"})");
  EXPECT_EQ(header(seen[1], "X-Debug-Trace-Id"), "<none>");

  EXPECT_EQ(seen[2]["url"], "/api/support/clientLog");
  EXPECT_EQ(seen[2]["body"], "{\n  \"entries\": [\n    1,\n    2\n  ],\n  \"sig\": \"abc\"\n}");

  EXPECT_EQ(seen[3]["method"], "GET");
  EXPECT_EQ(seen[3]["url"], "/api/upload");
  EXPECT_EQ(header(seen[3], "Content-Type"), "application/json");
  EXPECT_EQ(seen[3]["body"], "");

  EXPECT_EQ(seen[4]["method"], "POST");
  EXPECT_EQ(header(seen[4], "Content-Length"), "0");

  // Neither the code nor a token nor a key piece reached the log.
  for (const auto& entry : capture.entries())
    for (const char* secret :
         {"123456789", "host-token-1", "join-token-9", test::kTestKeyPiece1, test::kTestKeyPiece2})
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
}

TEST_F(CoreRequestHTTPServiceTest, AnswersBecomeOutcomes) {
  auto core = makeCore();
  struct Case {
    const char* name;
    nlohmann::json script;
    BackendCallStatus status;
  };
  const Case cases[] = {
      {"refcode outranks 404",
       {{"status", 404}, {"json", {{"refcode", "ORGANIZATION_NOT_ALLOWED"}}}},
       BackendCallStatus::of(Kind::organizationNotAllowed)},
      {"404 with description",
       {{"status", 404}, {"json", {{"description", "gone"}}}},
       BackendCallStatus::of(Kind::sessionEnded)},
      {"500 with description",
       {{"status", 500}, {"json", {{"description", "maintenance"}}}},
       BackendCallStatus::networkError("maintenance", 500)},
      {"500 with empty object",
       {{"status", 500}, {"json", nlohmann::json::object()}},
       BackendCallStatus::networkError("Unknown", 500)},
      {"403 not JSON",
       {{"status", 403}, {"body", "<html>Forbidden</html>"}},
       BackendCallStatus::of(Kind::authenticationError)},
      {"bad JSON",
       {{"status", 200}, {"body", "{\"pin\":"}},
       BackendCallStatus::of(Kind::failedToDeserializeResponseIntoDictionary)},
      {"array",
       {{"status", 200}, {"json", {1, 2}}},
       BackendCallStatus::of(Kind::failedToDeserializeResponseIntoDictionary)},
      {"secured",
       {{"status", 200}, {"json", {{"pin", 1}}}, {"secure", true}},
       BackendCallStatus::of(Kind::success)},
      {"plain", {{"status", 200}, {"json", {{"pin", 1}}}}, BackendCallStatus::of(Kind::success)},
  };
  for (const auto& c : cases) {
    auto script = c.script;
    script["route"] = "support/connectsecure";
    peer_->script(script);
    const auto outcome = initiate(*core);
    EXPECT_EQ(outcome.status(), c.status) << c.name << ": " << outcome.status().description();
    if (c.status == BackendCallStatus::of(Kind::success)) {
      ASSERT_TRUE(outcome.record) << c.name;
      EXPECT_EQ(outcome.record->rawDictionary["pin"], 1) << c.name;
    }
  }

  auto impatient = makeCore(std::nullopt, true, 400ms);
  peer_->script(
      {{"route", "support/connectsecure"}, {"status", 200}, {"json", {{"pin", 1}}}, {"delayMs", 3000}});
  const auto late = initiate(*impatient);
  ASSERT_TRUE(late.error);
  EXPECT_EQ(late.status().kind, Kind::networkError);
  EXPECT_EQ(late.status().httpCode, -1001);

  // An address that is no http(s) address is refused before anything is sent.
  HTTPRequest broken;
  broken.baseURL = "ftp://example.test";
  std::optional<TransportError> error;
  core->send<EmptyResponse>(broken, [&](auto, std::optional<TransportError> e, auto) { error = e; });
  EXPECT_EQ(error, TransportError::serializationFailed());
}

TEST_F(CoreRequestHTTPServiceTest, PinMismatchIsRefusedUnlessTheUserContinues) {
  auto core = makeCore(std::string(64, 'A'));

  // Without a warning callback the request fails, and the server sees nothing of it.
  auto refused = initiate(*core);
  EXPECT_EQ(refused.status(), BackendCallStatus::networkError(refused.status().reason, -999));
  EXPECT_EQ(peer_->requests().size(), 0u);

  std::vector<CertificateWarning> warnings;
  std::atomic<bool> proceed{true};
  core->setCertificateWarningCallback(
      [&](const CertificateWarning& warning, std::function<void(bool)> answer) {
        warnings.push_back(warning);
        // The answer may come later and from another thread.
        std::thread([answer, go = proceed.load()] { answer(go); }).detach();
      });
  peer_->script({{"route", "support/connectsecure"}, {"status", 200}, {"json", {{"pin", 1}}}});
  EXPECT_EQ(initiate(*core).status(), BackendCallStatus::of(Kind::success));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].issuer, "Orvanta Test, Orvanta Test CA");
  EXPECT_EQ(warnings[0].host, "127.0.0.1");
  EXPECT_EQ(warnings[0].fingerprint, sha256UpperHex(derOf("server.der")));
  EXPECT_EQ(peer_->requests().size(), 1u);

  // The pair is kept: no second question.
  peer_->script({{"route", "support/connectsecure"}, {"status", 200}, {"json", {{"pin", 2}}}});
  EXPECT_EQ(initiate(*core).status(), BackendCallStatus::of(Kind::success));
  EXPECT_EQ(warnings.size(), 1u);

  // Until the client stops its services; then a refusal fails the request unseen.
  core->clearAcceptedCertificates();
  proceed = false;
  EXPECT_EQ(initiate(*core).status().httpCode, -999);
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_EQ(peer_->requests().size(), 2u);
}

TEST_F(CoreRequestHTTPServiceTest, ACertificateTheSystemDoesNotTrustIsNeverLetThrough) {
  auto core = makeCore(std::nullopt, /*trustTestAuthority=*/false);
  int warnings = 0;
  core->setCertificateWarningCallback([&](const CertificateWarning&, std::function<void(bool)> answer) {
    ++warnings;
    answer(true);
  });
  const auto outcome = initiate(*core);
  EXPECT_EQ(outcome.status().kind, Kind::networkError);
  EXPECT_EQ(outcome.status().httpCode, -999);
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(peer_->requests().size(), 0u);
}

TEST_F(CoreRequestHTTPServiceTest, TheUsersContinueCountsForThatFingerprintOnly) {
  // Two certificates for one host, handed to the check by a client that never touches the network.
  const auto server = derOf("server.der");
  const auto other = derOf("ca.der");
  std::vector<uint8_t> presented = server;
  auto client = std::make_shared<platform::net::FakeHttpClient>();
  client->setResponder([&presented](const platform::net::HttpRequest& request) {
    platform::net::HttpResponse response;
    if (request.connection.tls.serverCertificateCheck("api.test", {presented})) {
      response.status = 200;
      response.body = "{}";
    } else {
      response.error = platform::net::HttpError::serverCertificateRejected;
    }
    return std::optional<platform::net::HttpResponse>(std::move(response));
  });
  CoreRequestHTTPService::Options options;
  options.pinnedKeyDigests = std::string(64, 'A');
  options.client = client;
  CoreRequestHTTPService core(std::move(options));
  std::vector<std::string> asked;
  core.setCertificateWarningCallback(
      [&](const CertificateWarning& warning, std::function<void(bool)> answer) {
        asked.push_back(warning.fingerprint);
        answer(true);
      });
  HTTPRequest request;
  request.baseURL = "https://api.test";
  request.path = "x";
  auto sendOnce = [&] {
    std::optional<TransportError> error = TransportError::fileSizeError();
    core.send<EmptyResponse>(request, [&](auto, std::optional<TransportError> e, auto) { error = e; });
    return error;
  };
  EXPECT_EQ(sendOnce(), std::nullopt);
  EXPECT_EQ(sendOnce(), std::nullopt);
  presented = other;
  EXPECT_EQ(sendOnce(), std::nullopt);
  EXPECT_EQ(asked, (std::vector<std::string>{sha256UpperHex(server), sha256UpperHex(other)}));
}

TEST_F(CoreRequestHTTPServiceTest, UploadAndDownloadWithProgress) {
  auto core = makeCore();
  TheBackendService service(core, TheBackendService::Dependencies{config_.get(), signer_.get(), "1", "1"});
  std::mutex mutex;
  std::vector<TransferProgress> uploadProgress;
  std::vector<TransferProgress> downloadProgress;
  std::vector<TaskCompletion> completions;
  std::string downloaded;
  std::string downloadedPath;
  auto a = service.uploadProgressPublisher().sink([&](const TransferProgress& p) {
    std::lock_guard lock(mutex);
    uploadProgress.push_back(p);
  });
  auto b = service.downloadProgressPublisher().sink([&](const TransferProgress& p) {
    std::lock_guard lock(mutex);
    downloadProgress.push_back(p);
  });
  auto c = service.uploadCompletionPublisher().sink([&](const TaskCompletion& t) {
    std::lock_guard lock(mutex);
    completions.push_back(t);
  });
  auto d = service.downloadCompletionPublisher().sink([&](const DownloadCompletion& done) {
    std::lock_guard lock(mutex);
    downloadedPath = done.location;
    downloaded = test::readFile(done.location);  // the file lives only while the value is delivered
  });

  std::promise<std::tuple<std::optional<std::string>, BackendCallStatus, int>> uploaded;
  auto upload =
      service.uploadTask({.url = peer_->baseUrl() + "/upload"}, std::string(204800, 'u'),
                         [&](std::optional<std::string> answer, BackendCallStatus status, int http) {
                           uploaded.set_value({answer, status, http});
                         });
  ASSERT_TRUE(upload);
  upload->start();
  const auto [answer, status, http] = uploaded.get_future().get();
  EXPECT_EQ(status, BackendCallStatus::of(Kind::success));
  EXPECT_EQ(http, 200);
  EXPECT_EQ(answer, R"({"received":204800})");

  auto download = service.downloadTask(peer_->baseUrl() + "/download/300000", {});
  ASSERT_TRUE(download);
  download->start();
  ASSERT_TRUE(test::eventually([&] {
    std::lock_guard lock(mutex);
    return completions.size() >= 2;
  }));
  std::lock_guard lock(mutex);
  ASSERT_FALSE(uploadProgress.empty());
  EXPECT_EQ(uploadProgress.back(), (TransferProgress{upload->identifier(), 204800, 204800}));
  ASSERT_FALSE(downloadProgress.empty());
  EXPECT_EQ(downloadProgress.back().task, download->identifier());
  EXPECT_EQ(downloadProgress.back().bytesDone, 300000);
  ASSERT_EQ(downloaded.size(), 300000u);
  EXPECT_EQ(static_cast<uint8_t>(downloaded[252]), 1);  // the peer's bytes count 0..250 round
  EXPECT_FALSE(std::filesystem::exists(downloadedPath));
  EXPECT_EQ(completions[0], (TaskCompletion{upload->identifier(), std::nullopt}));
  EXPECT_EQ(completions[1], (TaskCompletion{download->identifier(), std::nullopt}));
}

}  // namespace
}  // namespace orvanta
