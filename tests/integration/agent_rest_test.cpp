// The agent's REST calls over HTTPS against the test peer: what goes on the wire byte for byte, the signatures
// the peer checks with the agent's key, and the outcome of each kind of answer.

#include <stdlib.h>

#include <filesystem>
#include <future>

#include <gtest/gtest.h>

#include "agent/service/rest_service.h"
#include "agent/service/storage_key.h"
#include "agent/service/the_storage_service.h"
#include "client/backend/proxy/proxy_resolver.h"
#include "tests/peer/agent_backend_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvanta::TransportError;
using orvanta::test::AgentBackendPeer;
using Kind = TransportError::Kind;

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::optional<TransportError> error;
  std::optional<nlohmann::json> body;
};

template <typename T>
struct Waiter {
  std::shared_ptr<std::promise<Outcome<T>>> promise = std::make_shared<std::promise<Outcome<T>>>();
  std::future<Outcome<T>> future = promise->get_future();
  RequestHTTPService::Completion<T> completion() {
    return [promise = promise](std::optional<T> value, std::optional<TransportError> error,
                               std::optional<nlohmann::json> body) {
      promise->set_value({std::move(value), std::move(error), std::move(body)});
    };
  }
  Outcome<T> get() {
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
  }
};

std::optional<std::string> header(const nlohmann::json& request, const std::string& name) {
  std::optional<std::string> found;
  for (const auto& pair : request["headers"])
    if (pair[0] == name) {
      EXPECT_FALSE(found) << name << " twice";
      found = pair[1].get<std::string>();
    }
  return found;
}

class AgentRestTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new AgentBackendPeer();
    if (!peer_->start()) {
      delete peer_;
      peer_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(peer_, nullptr) << "the Node test peer or openssl did not start (npm ci in tests/peer?)";
    peer_->reset();
    char pattern[] = "/tmp/tarsel-rest-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    TheStorageService::Options storageOptions;
    storageOptions.folder = folder_;
    storageOptions.log = [](orvanta::LoggerVerbosity, std::string) {};
    storage_ = std::make_shared<TheStorageService>(std::move(storageOptions));
    rest_ = makeRest(peer_->baseUrl());
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<RestService> makeRest(std::string base,
                                        std::chrono::milliseconds timeout = 60s,
                                        std::shared_ptr<orvanta::ProxyResolving> proxy = nullptr,
                                        std::optional<platform::net::ProxyCredentials> credentials = {}) {
    auto signer = std::make_shared<orvanta::RequestSigner>(
        [] {
          return orvanta::ClientConfiguration::KeyPieces{orvanta::test::kAgentTestKeyPiece1,
                                                         orvanta::test::kAgentTestKeyPiece2};
        },
        [] { return std::chrono::system_clock::now(); });
    RestService::Options options;
    options.storage = storage_;
    options.deviceSignature = [] { return std::string("SERIAL-42"); };
    options.apiBaseURL = [base] { return std::optional<std::string>(base); };
    options.signer = signer;
    options.device = {"1.4.2", "87", 4242, std::nullopt};
    const std::string anchor = peer_->caPem();
    options.makeService = [signer, anchor, timeout, proxy, credentials] {
      RequestHTTPService::Options http;
      http.client = platform::net::networkHttpClient();
      http.signer = signer;
      http.proxy = requestProxyResolverFor(proxy);
      http.proxyCredentials = [credentials](const std::string&, uint16_t) { return credentials; };
      http.extraTrustAnchorsPem = {anchor};
      http.timeout = timeout;
      return std::make_unique<RequestHTTPService>(std::move(http));
    };
    return std::make_unique<RestService>(std::move(options));
  }

  nlohmann::json lastRequest() {
    auto requests = peer_->requests();
    EXPECT_FALSE(requests.empty());
    return requests.empty() ? nlohmann::json::object() : requests.back();
  }

  static inline AgentBackendPeer* peer_ = nullptr;
  fs::path folder_;
  std::shared_ptr<TheStorageService> storage_;
  std::unique_ptr<RestService> rest_;
};

TEST_F(AgentRestTest, GroupKeyCheckGoesOutUnsignedWithTheThirteenByteBody) {
  peer_->script(
      {{"route", "uat/validateGroupKey"}, {"json", {{"id", 7}, {"Name", "Ann"}, {"OrganizationId", 42}}}});
  Waiter<ValidateOrgKeyResponse> waiter;
  rest_->validateOrgKey("abc", waiter.completion());
  auto outcome = waiter.get();
  EXPECT_EQ(outcome.value, (ValidateOrgKeyResponse{7, "Ann", 42}));
  auto request = lastRequest();
  EXPECT_EQ(request["method"], "POST");
  EXPECT_EQ(request["url"], "/tarsel/uat/validateGroupKey");
  EXPECT_EQ(request["body"], R"({"key":"abc"})");
  EXPECT_EQ(header(request, "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(header(request, "Content-Length"), "13");
  EXPECT_FALSE(header(request, "X-Debug-Trace-Id"));
}

TEST_F(AgentRestTest, ServerTimeIsAGetWithoutLengthOrQuery) {
  peer_->script({{"route", "time"}, {"json", {{"unixtime", 1700000000123}}}});
  Waiter<GetServerTimeResponse> waiter;
  rest_->getServerTime(waiter.completion());
  EXPECT_EQ(waiter.get().value->unixtime, 1700000000123);
  auto request = lastRequest();
  EXPECT_EQ(request["method"], "GET");
  EXPECT_EQ(request["url"], "/tarsel/time");
  EXPECT_EQ(header(request, "Content-Type"), "application/json");
  EXPECT_FALSE(header(request, "Content-Length"));
}

TEST_F(AgentRestTest, TwoSessionDetailsInFlightAnsweredInReverseOrderBothOpen) {
  const nlohmann::json details = {{"id", "s1"}, {"pin", 1234}, {"label", "L"}, {"userDescription", "U"}};
  peer_->script({{"route", "support/connectsecure"}, {"json", details}, {"secure", true}, {"delayMs", 800}});
  peer_->script({{"route", "support/connectsecure"}, {"json", details}, {"secure", true}});
  orvanta::test::LogCapture capture;
  Waiter<GetSessionDetailsResponse> first;
  Waiter<GetSessionDetailsResponse> second;
  rest_->getSessionDetails("111222333", first.completion());
  // The first takes the held-back answer: it is in at the server before the second leaves.
  ASSERT_TRUE(orvanta::test::eventually(
      [&] {
        const auto seen = peer_->requests();
        return seen.is_array() && seen.size() == 1;
      },
      10s, 20ms));
  rest_->getSessionDetails("444555666", second.completion());
  EXPECT_EQ(second.get().value, (GetSessionDetailsResponse{"s1", 1234, "L", "U"}));
  EXPECT_EQ(first.get().value, (GetSessionDetailsResponse{"s1", 1234, "L", "U"}));
  for (const auto& request : peer_->requests()) {
    EXPECT_TRUE(request["signatureValid"].get<bool>());
    EXPECT_EQ(header(request, "X-Debug-Trace-Id")->size(), 163u);
    EXPECT_EQ(nlohmann::json::parse(request["body"].get<std::string>())["server_tag"], "default");
  }
  // Neither the codes nor the key pieces reach a log line.
  for (const auto& entry : capture.entries())
    for (const char* secret :
         {"111222333", "444555666", orvanta::test::kAgentTestKeyPiece1, orvanta::test::kAgentTestKeyPiece2})
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
}

TEST_F(AgentRestTest, AnswersOfEveryKindReachTheCompletion) {
  struct Case {
    const char* name;
    nlohmann::json script;
    bool value;
    std::optional<Kind> error;
    int code;
    std::optional<nlohmann::json> body;
  };
  const nlohmann::json details = {{"id", "s1"}, {"pin", 1234}, {"label", "L"}, {"userDescription", "U"}};
  nlohmann::json pinText = details;
  pinText["pin"] = "1234";
  const Case cases[] = {
      {"200 secured", {{"json", details}, {"secure", true}}, true, std::nullopt, 0, std::nullopt},
      {"299 secured",
       {{"status", 299}, {"json", details}, {"secure", true}},
       true,
       std::nullopt,
       0,
       std::nullopt},
      {"300", {{"status", 300}, {"json", details}}, false, Kind::serverError, 300, details},
      {"500 object",
       {{"status", 500}, {"json", {{"description", "x"}}}},
       false,
       Kind::serverError,
       500,
       nlohmann::json{{"description", "x"}}},
      {"500 text", {{"status", 500}, {"body", "oops"}}, false, Kind::serverError, 500, std::nullopt},
      {"500 array", {{"status", 500}, {"json", {1, 2}}}, false, Kind::serverError, 500, std::nullopt},
      {"404",
       {{"status", 404}, {"json", {{"description", "gone"}}}},
       false,
       Kind::serverError,
       404,
       nlohmann::json{{"description", "gone"}}},
      {"secured but plain", {{"json", details}}, false, Kind::deserializationFailed, 0, std::nullopt},
      {"secured but not Base64",
       {{"body", "not base64!"}},
       false,
       Kind::deserializationFailed,
       0,
       std::nullopt},
      {"pin as a text",
       {{"json", pinText}, {"secure", true}},
       false,
       Kind::deserializationFailed,
       0,
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto script = c.script;
    script["route"] = "support/connectsecure";
    peer_->script(script);
    Waiter<GetSessionDetailsResponse> waiter;
    rest_->getSessionDetails("123", waiter.completion());
    auto outcome = waiter.get();
    EXPECT_EQ(outcome.value.has_value(), c.value) << c.name;
    ASSERT_EQ(outcome.error.has_value(), c.error.has_value()) << c.name;
    if (c.error) {
      EXPECT_EQ(outcome.error->kind, *c.error) << c.name;
      EXPECT_EQ(outcome.error->code, c.code) << c.name;
    }
    EXPECT_EQ(outcome.body, c.body) << c.name;
  }

  peer_->script(
      {{"route", "uat/validateGroupKey"}, {"json", {{"id", 7}, {"name", "Ann"}, {"OrganizationId", 42}}}});
  Waiter<ValidateOrgKeyResponse> lowerCase;
  rest_->validateOrgKey("abc", lowerCase.completion());
  EXPECT_EQ(lowerCase.get().error->kind, Kind::deserializationFailed);
}

TEST_F(AgentRestTest, NoAnswerAndATimeOutAreRequestFailures) {
  peer_->script({{"route", "time"}, {"json", {{"unixtime", 1}}}, {"delayMs", 4000}});
  auto slow = makeRest(peer_->baseUrl(), 1s);
  Waiter<GetServerTimeResponse> late;
  slow->getServerTime(late.completion());
  auto outcome = late.get();
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, Kind::requestFailed);

  // A port nobody listens on.
  auto nowhere = makeRest("https://127.0.0.1:1/tarsel");
  Waiter<GetServerTimeResponse> refused;
  nowhere->getServerTime(refused.completion());
  outcome = refused.get();
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, Kind::requestFailed);
}

TEST_F(AgentRestTest, UploadsAreSignedUnlessALineIsNotASCII) {
  storage_->set("device-1", StorageKey::uuid);
  for (const char* text : {"plain line", "caf\xc3\xa9 line"}) {
    peer_->script({{"route", "support/tarselclientlog"}, {"json", {{"answer", nullptr}}}});
    std::promise<std::optional<TransportError>> done;
    ASSERT_TRUE(rest_->uploadLogs(nlohmann::json::array({{{"message", text}, {"order", 0}}}),
                                  [&done](std::optional<TransportError> error) { done.set_value(error); }));
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(future.get());
  }
  auto requests = peer_->requests();
  ASSERT_EQ(requests.size(), 2u);
  auto body = nlohmann::json::parse(requests[0]["body"].get<std::string>());
  EXPECT_EQ(body["uuid"], "device-1");
  EXPECT_EQ(body["client_version"], "1.4.2.87");
  EXPECT_EQ(body["platform"], "linux");
  EXPECT_EQ(body["pid"], "4242");
  EXPECT_EQ(body["lines"][0]["message"], "plain line");
  EXPECT_TRUE(requests[0]["signatureValid"].get<bool>());
  EXPECT_FALSE(header(requests[1], "X-Debug-Trace-Id"));
}

TEST_F(AgentRestTest, UnregistrationWithoutUuidGoesToNoUUIDWithFormBodyAndBothSignatures) {
  peer_->script({{"route", "handleDevice"}, {"json", {{"answer", "ok"}}}});
  orvanta::test::LogCapture capture;
  rest_->unregisterDevice();
  EXPECT_TRUE(capture.waitForContaining("RequestHTTPService", "Unregistration answered"));
  auto request = lastRequest();
  EXPECT_EQ(request["method"], "DELETE");
  EXPECT_EQ(request["url"], "/tarsel/uat/noUUID/handleDevice");
  EXPECT_EQ(request["body"], "uuid=noUUID");
  EXPECT_TRUE(request["signatureValid"].get<bool>());
  EXPECT_EQ(header(request, "X-Debug-Token")->size(), 163u);
  EXPECT_EQ(header(request, "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(header(request, "Content-Length"), "11");
}

// A fixed proxy list, as the machine's settings would give it.
class ListedProxies final : public orvanta::ProxyConfigProvider {
 public:
  explicit ListedProxies(std::vector<orvanta::ProxyEntry> entries) : entries_(std::move(entries)) {}
  std::optional<std::vector<orvanta::ProxyEntry>> proxies(const std::string&) override { return entries_; }

 private:
  std::vector<orvanta::ProxyEntry> entries_;
};

TEST_F(AgentRestTest, RequestsGoThroughTheResolvedProxy) {
  using orvanta::ProxyEntry;
  const auto port = static_cast<int64_t>(peer_->proxyPort());
  const ProxyEntry pacFile{orvanta::kProxyTypeAutoConfigurationURL, {}, {}, peer_->proxyPacUrl(), {}};
  const ProxyEntry fixed{orvanta::kProxyTypeHTTP, "127.0.0.1", port, {}, {}};
  const ProxyEntry direct{orvanta::kProxyTypeNone, {}, {}, {}, {}};
  const ProxyEntry unusable{"ftp", {}, {}, {}, {}};
  const platform::net::ProxyCredentials good{"proxyuser", "proxypass"};
  const platform::net::ProxyCredentials wrong{"proxyuser", "nope"};
  struct Case {
    const char* name;
    std::vector<ProxyEntry> entries;
    std::optional<platform::net::ProxyCredentials> credentials;
    bool answered;
    int tunnels;
    bool challenged;  // how often the proxy asks is the HTTP layer's business
  };
  const Case cases[] = {
      // The PAC file is downloaded first, so the resolution finishes on the network thread.
      {"PAC file, stored credentials", {pacFile}, good, true, 1, true},
      {"fixed proxy, stored credentials", {fixed}, good, true, 1, true},
      {"no stored credentials", {fixed}, std::nullopt, false, 0, true},
      // Refused credentials are not offered again: the request fails instead of asking for ever.
      {"refused credentials", {fixed}, wrong, false, 0, true},
      {"direct", {direct}, std::nullopt, true, 0, false},
      {"no usable entry goes direct", {unusable}, std::nullopt, true, 0, false},
  };
  for (const auto& c : cases) {
    peer_->reset();
    peer_->script({{"route", "time"}, {"json", {{"unixtime", 77}}}});
    const auto before = peer_->proxyStats();
    orvanta::ProxyResolverConfig config;
    config.configProvider = std::make_shared<ListedProxies>(c.entries);
    config.scriptFetcher =
        std::make_shared<orvanta::HttpProxyScriptFetcher>(platform::net::networkHttpClient());
    auto rest =
        makeRest(peer_->baseUrl(), 60s, std::make_shared<orvanta::ProxyResolver>(config), c.credentials);
    Waiter<GetServerTimeResponse> waiter;
    rest->getServerTime(waiter.completion());
    auto outcome = waiter.get();
    EXPECT_EQ(outcome.value.has_value(), c.answered) << c.name;
    if (outcome.value) {
      EXPECT_EQ(outcome.value->unixtime, 77) << c.name;
    } else if (outcome.error) {
      EXPECT_EQ(outcome.error->kind, Kind::requestFailed) << c.name;
    }
    EXPECT_EQ(peer_->requests().size(), c.answered ? 1u : 0u) << c.name;
    const auto after = peer_->proxyStats();
    EXPECT_EQ(after["tunnels"].get<int>() - before["tunnels"].get<int>(), c.tunnels) << c.name;
    EXPECT_EQ(after["challenges"].get<int>() > before["challenges"].get<int>(), c.challenged) << c.name;
  }
}

}  // namespace
}  // namespace tarsel
