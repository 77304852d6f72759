#include "agent/service/request_http_service.h"

#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "client/framework/crypto/aes256.h"
#include "client/framework/crypto/crypto_helpers.h"
#include "platform/net/fake_http_client.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using orvanta::TransportError;
using platform::net::FakeHttpClient;
using Kind = TransportError::Kind;

// Test key pieces, used nowhere else.
constexpr const char* kPiece1 = "00112233445566778899aabbccddeeff";
constexpr const char* kPiece2 = "ffeeddccbbaa99887766554433221100";

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::optional<TransportError> error;
  std::optional<nlohmann::json> body;
};

class RequestHTTPServiceTest : public testing::Test {
 protected:
  std::shared_ptr<FakeHttpClient> client_ = std::make_shared<FakeHttpClient>();
  std::shared_ptr<orvanta::RequestSigner> signer_ = std::make_shared<orvanta::RequestSigner>(
      [] {
        return orvanta::ClientConfiguration::KeyPieces{kPiece1, kPiece2};
      },
      [] { return std::chrono::system_clock::now(); });
  RequestHTTPService service_{{client_, signer_, {}, {}, 60s, {}}};

  template <typename T, typename Send>
  std::future<Outcome<T>> start(Send send) {
    auto promise = std::make_shared<std::promise<Outcome<T>>>();
    auto future = promise->get_future();
    send([promise](std::optional<T> value, std::optional<TransportError> error,
                   std::optional<nlohmann::json> body) {
      promise->set_value({std::move(value), std::move(error), std::move(body)});
    });
    return future;
  }

  Outcome<ValidateOrgKeyResponse> validate(const platform::net::HttpResponse& response) {
    const auto index = client_->requestCount();
    auto future = start<ValidateOrgKeyResponse>([&](auto completion) {
      service_.send(ValidateOrgKeyRequest{"abc"}.http("https://api.test/v1"),
                    RequestHTTPService::Completion<ValidateOrgKeyResponse>(completion));
    });
    EXPECT_TRUE(client_->waitForRequests(index + 1));
    client_->answer(index, response);
    EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
    return future.get();
  }

  // The secured form of `clear` under the tests' key and `iv`.
  static std::string secured(const std::string& clear, const orvanta::RequestIV& iv) {
    const std::string key = orvanta::combineHexKeyParts(kPiece1, kPiece2);
    auto aes =
        std::get<orvanta::AES256>(orvanta::AES256::make({key.begin(), key.end()}, {iv.begin(), iv.end()}));
    auto bytes = std::get<std::vector<uint8_t>>(aes.encrypt({clear.begin(), clear.end()}));
    return orvanta::base64Encode(bytes);
  }

  static std::optional<std::string> header(const platform::net::HttpRequest& request,
                                           const std::string& name) {
    std::optional<std::string> found;
    for (const auto& [key, value] : request.headers)
      if (key == name) {
        EXPECT_FALSE(found) << name << " twice";
        found = value;
      }
    return found;
  }
};

TEST_F(RequestHTTPServiceTest, HeadersBodyAndAddressOfEachKind) {
  HTTPRequest post;
  post.kind = HTTPRequest::Kind::post;
  post.method = "POST";
  post.path = "uat/validateGroupKey";
  post.baseURL = "https://api.test/v1/";
  auto prepared = service_.prepareHttpRequestFor(post);
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared->url, "https://api.test/v1/uat/validateGroupKey");
  EXPECT_EQ(prepared->body, "");
  EXPECT_EQ(header(*prepared, "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(header(*prepared, "Content-Length"), "0");
  EXPECT_EQ(prepared->timeout, 60s);

  post.body = std::string(57, 'x');
  post.headers = {{"Content-Type", "text/plain"}};
  prepared = service_.prepareHttpRequestFor(post);
  EXPECT_EQ(header(*prepared, "Content-Type"), "text/plain");
  EXPECT_EQ(header(*prepared, "Content-Length"), "57");

  // Only the exact name counts: the default is added beside a lower-case one.
  post.headers = {{"content-type", "text/plain"}};
  prepared = service_.prepareHttpRequestFor(post);
  EXPECT_EQ(header(*prepared, "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(header(*prepared, "content-type"), "text/plain");

  HTTPRequest get;
  get.method = "GET";
  get.path = "time?x=1";
  get.baseURL = "https://api.test";
  prepared = service_.prepareHttpRequestFor(get);
  EXPECT_EQ(prepared->url, "https://api.test/time");
  EXPECT_EQ(header(*prepared, "Content-Type"), "application/json");
  EXPECT_FALSE(header(*prepared, "Content-Length"));

  for (const char* bad : {"", "api.test", "ftp://api.test", "https://", "https:///x"}) {
    get.baseURL = bad;
    EXPECT_FALSE(service_.prepareHttpRequestFor(get)) << bad;
  }
}

TEST_F(RequestHTTPServiceTest, StatusesAndBodiesMapToOutcomes) {
  using platform::net::HttpError;
  using platform::net::HttpResponse;
  const std::string valid = R"({"id":7,"Name":"Ann","OrganizationId":42})";
  struct Case {
    const char* name;
    HttpResponse response;
    bool value;
    std::optional<Kind> error;
    int code;
    std::optional<nlohmann::json> body;
  };
  const Case cases[] = {
      {"200", {HttpError::none, {}, 200, {}, valid}, true, std::nullopt, 0, std::nullopt},
      {"299", {HttpError::none, {}, 299, {}, valid}, true, std::nullopt, 0, std::nullopt},
      {"300",
       {HttpError::none, {}, 300, {}, valid},
       false,
       Kind::serverError,
       300,
       nlohmann::json::parse(valid)},
      {"199", {HttpError::none, {}, 199, {}, ""}, false, Kind::serverError, 199, std::nullopt},
      {"500 object",
       {HttpError::none, {}, 500, {}, R"({"description":"x"})"},
       false,
       Kind::serverError,
       500,
       nlohmann::json{{"description", "x"}}},
      {"500 text", {HttpError::none, {}, 500, {}, "oops"}, false, Kind::serverError, 500, std::nullopt},
      {"500 array", {HttpError::none, {}, 500, {}, "[1]"}, false, Kind::serverError, 500, std::nullopt},
      {"200 empty", {HttpError::none, {}, 200, {}, ""}, false, Kind::deserializationFailed, 0, std::nullopt},
      {"200 other case",
       {HttpError::none, {}, 200, {}, R"({"id":7,"name":"Ann","OrganizationId":42})"},
       false,
       Kind::deserializationFailed,
       0,
       std::nullopt},
      {"time-out", {HttpError::timeout, "timed out", 0, {}, ""}, false, Kind::requestFailed, 0, std::nullopt},
      {"refused", {HttpError::connectionRefused, "", 0, {}, ""}, false, Kind::requestFailed, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    auto outcome = validate(c.response);
    EXPECT_EQ(outcome.value.has_value(), c.value) << c.name;
    EXPECT_EQ(outcome.error.has_value(), c.error.has_value()) << c.name;
    if (outcome.error && c.error) {
      EXPECT_EQ(outcome.error->kind, *c.error) << c.name;
      EXPECT_EQ(outcome.error->code, c.code) << c.name;
    }
    EXPECT_EQ(outcome.body, c.body) << c.name;
  }
  // A request leaves the list of calls in flight just after its completion ran.
  EXPECT_TRUE(orvanta::test::eventually([&] { return service_.pendingCount() == 0; }));
}

TEST_F(RequestHTTPServiceTest, OnlyAnUnparsableErrorBodyIsReported) {
  orvanta::test::LogCapture capture;
  validate({platform::net::HttpError::none, {}, 500, {}, "[1]"});
  validate({platform::net::HttpError::none, {}, 500, {}, "oops"});
  EXPECT_TRUE(capture.waitForContaining("RequestHTTPService",
                                        "HTTP 500 for https://api.test/v1/uat/validateGroupKey"));
  EXPECT_TRUE(capture.waitForContaining("RequestHTTPService", "dataToDict failed"));
  int warnings = 0;
  for (const auto& entry : capture.entries())
    warnings += entry.message.find("dataToDict failed") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(RequestHTTPServiceTest, AnUnbuildableRequestFailsAsSerialization) {
  auto future = start<ValidateOrgKeyResponse>([&](auto completion) {
    service_.send(ValidateOrgKeyRequest{"abc"}.http("not an address"),
                  RequestHTTPService::Completion<ValidateOrgKeyResponse>(completion));
  });
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(future.get().error->kind, Kind::serializationFailed);
  EXPECT_EQ(client_->requestCount(), 0u);
}

TEST_F(RequestHTTPServiceTest, SecuredAnswersOpenWithTheirOwnRequestsVector) {
  const std::string clear = R"({"id":"s1","pin":1234,"label":"L","userDescription":"U"})";
  auto first = GetSessionDetailsRequest{"111"}.http("https://api.test", *signer_);
  auto second = GetSessionDetailsRequest{"222"}.http("https://api.test", *signer_);
  auto send = [&](const HTTPRequest& request) {
    return start<GetSessionDetailsResponse>([&](auto completion) {
      service_.send(request, RequestHTTPService::Completion<GetSessionDetailsResponse>(completion));
    });
  };
  auto firstOutcome = send(first);
  auto secondOutcome = send(second);
  ASSERT_TRUE(client_->waitForRequests(2));
  // Answered in reverse order, each enciphered with its own request's vector.
  client_->answer(1, 200, secured(clear, *second.traceVector));
  client_->answer(0, 200, secured(clear, *first.traceVector));
  ASSERT_EQ(firstOutcome.wait_for(5s), std::future_status::ready);
  ASSERT_EQ(secondOutcome.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(firstOutcome.get().value, (GetSessionDetailsResponse{"s1", 1234, "L", "U"}));
  EXPECT_EQ(secondOutcome.get().value, (GetSessionDetailsResponse{"s1", 1234, "L", "U"}));

  // Not Base64, a line break inside, another vector, plain JSON: deserialisation, never a 404.
  const std::string good = secured(clear, *first.traceVector);
  for (const std::string& body : {std::string("%%%"), good.substr(0, 8) + "\n" + good.substr(8),
                                  secured(clear, *second.traceVector), clear}) {
    const auto index = client_->requestCount();
    auto outcome = send(first);
    ASSERT_TRUE(client_->waitForRequests(index + 1));
    client_->answer(index, 200, body);
    ASSERT_EQ(outcome.wait_for(5s), std::future_status::ready);
    auto result = outcome.get();
    EXPECT_FALSE(result.value);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, Kind::deserializationFailed);
  }
}

TEST_F(RequestHTTPServiceTest, AnAnswerGivenAtOnceLeavesNoCallBehind) {
  client_->setResponder([](const platform::net::HttpRequest&) {
    return std::optional<platform::net::HttpResponse>(
        platform::net::HttpResponse{platform::net::HttpError::none, {}, 200, {}, R"({"unixtime":5})"});
  });
  for (int i = 0; i < 20; ++i) {
    auto future = start<GetServerTimeResponse>([&](auto completion) {
      service_.send(GetServerTimeRequest{}.http("https://api.test"),
                    RequestHTTPService::Completion<GetServerTimeResponse>(completion));
    });
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(future.get().value->unixtime, 5);
  }
  EXPECT_TRUE(orvanta::test::eventually([&] { return service_.pendingCount() == 0; }));
}

TEST_F(RequestHTTPServiceTest, RawAnswersAreTextAndADestroyedServiceReportsNothing) {
  auto future = start<std::string>([&](auto completion) {
    service_.send(GetServerTimeRequest{}.http("https://api.test"),
                  RequestHTTPService::RawCompletion(completion));
  });
  ASSERT_TRUE(client_->waitForRequests(1));
  client_->answer(0, 200, "plain");
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(future.get().value, "plain");

  bool called = false;
  {
    RequestHTTPService shortLived{{client_, signer_, {}, {}, 60s, {}}};
    shortLived.send(GetServerTimeRequest{}.http("https://api.test"),
                    RequestHTTPService::RawCompletion([&called](auto, auto, auto) { called = true; }));
    ASSERT_TRUE(client_->waitForRequests(2));
  }
  // A request leaving while the service goes is cancelled as soon as its sending returns.
  EXPECT_TRUE(orvanta::test::eventually([&] { return client_->cancelled(1); }));
  client_->answer(1, 200, "late");
  EXPECT_FALSE(called);
}

// A resolver whose answers the test gives when it likes, from the thread it likes.
struct HeldResolver {
  std::mutex mutex;
  std::vector<std::pair<std::string, RequestProxyAnswer>> asked;
  RequestProxyResolver hook() {
    return [this](const std::string& url, RequestProxyAnswer answer) {
      std::lock_guard lock(mutex);
      asked.emplace_back(url, std::move(answer));
    };
  }
  size_t count() {
    std::lock_guard lock(mutex);
    return asked.size();
  }
  RequestProxyAnswer take(size_t index) {
    std::lock_guard lock(mutex);
    return std::move(asked.at(index).second);
  }
};

platform::net::ProxySettings httpProxy(std::string host, uint16_t port) {
  platform::net::ProxySettings proxy;
  proxy.type = platform::net::ProxyType::http;
  proxy.host = std::move(host);
  proxy.port = port;
  return proxy;
}

TEST_F(RequestHTTPServiceTest, EachRequestWaitsForItsProxyAndLeavesWithIt) {
  HeldResolver resolver;
  RequestHTTPService service{{client_, signer_, resolver.hook(), {}, 60s, {}}};
  auto first = start<GetServerTimeResponse>([&](auto completion) {
    service.send(GetServerTimeRequest{}.http("https://api.test"),
                 RequestHTTPService::Completion<GetServerTimeResponse>(completion));
  });
  auto second = start<GetServerTimeResponse>([&](auto completion) {
    service.send(GetServerTimeRequest{}.http("https://other.test/v2"),
                 RequestHTTPService::Completion<GetServerTimeResponse>(completion));
  });
  ASSERT_EQ(resolver.count(), 2u);
  EXPECT_EQ(resolver.asked[0].first, "https://api.test/time");
  EXPECT_EQ(resolver.asked[1].first, "https://other.test/v2/time");
  // Nothing leaves before its proxy is known; both count as in flight. A request that cannot be built fails on
  // the service's queue, after whatever was queued there before it.
  auto unbuildable = start<GetServerTimeResponse>([&](auto completion) {
    service.send(GetServerTimeRequest{}.http("ftp://api.test"),
                 RequestHTTPService::Completion<GetServerTimeResponse>(completion));
  });
  ASSERT_EQ(unbuildable.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(client_->requestCount(), 0u);
  EXPECT_EQ(service.pendingCount(), 2u);

  // The second answer comes first, from a thread of its own (as after a PAC download), the first one direct.
  std::thread([answer = resolver.take(1)] { answer(httpProxy("proxy.test", 3128)); }).join();
  ASSERT_TRUE(client_->waitForRequests(1));
  EXPECT_EQ(client_->request(0).url, "https://other.test/v2/time");
  EXPECT_EQ(client_->request(0).connection.proxy, httpProxy("proxy.test", 3128));
  resolver.take(0)(platform::net::ProxySettings{});
  ASSERT_TRUE(client_->waitForRequests(2));
  EXPECT_EQ(client_->request(1).connection.proxy.type, platform::net::ProxyType::direct);
  // A direct request has no proxy challenge to answer.
  EXPECT_FALSE(client_->request(1).connection.proxyAuthentication);

  client_->answer(0, 200, R"({"unixtime":2})");
  client_->answer(1, 200, R"({"unixtime":1})");
  ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
  ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(first.get().value->unixtime, 1);
  EXPECT_EQ(second.get().value->unixtime, 2);
}

TEST_F(RequestHTTPServiceTest, AResolutionThatOutlivesTheServiceIsDropped) {
  HeldResolver resolver;
  bool called = false;
  {
    RequestHTTPService service{{client_, signer_, resolver.hook(), {}, 60s, {}}};
    service.send(GetServerTimeRequest{}.http("https://api.test"),
                 RequestHTTPService::RawCompletion([&called](auto, auto, auto) { called = true; }));
  }
  // The service's queue went with it: an answer that still came has nowhere to go, so nothing can leave once
  // it returns.
  resolver.take(0)(httpProxy("proxy.test", 3128));
  EXPECT_EQ(client_->requestCount(), 0u);
  EXPECT_FALSE(called);
}

TEST_F(RequestHTTPServiceTest, AProxyChallengeGetsTheStoredCredentialsOnlyOnce) {
  std::vector<std::pair<std::string, uint16_t>> looked;
  RequestHTTPService::Options options{
      client_,
      signer_,
      [](const std::string&, RequestProxyAnswer answer) { answer(httpProxy("proxy.test", 3128)); },
      {},
      60s,
      {}};
  options.proxyCredentials = [&looked](const std::string& host, uint16_t port) {
    looked.emplace_back(host, port);
    return std::optional<platform::net::ProxyCredentials>({"ann", "secret"});
  };
  RequestHTTPService service{std::move(options)};
  service.send(GetServerTimeRequest{}.http("https://api.test"),
               RequestHTTPService::RawCompletion([](auto, auto, auto) {}));
  ASSERT_TRUE(client_->waitForRequests(1));
  auto handler = client_->request(0).connection.proxyAuthentication;
  ASSERT_TRUE(handler);
  struct Case {
    int previousFailures;
    bool answered;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    std::optional<platform::net::ProxyCredentials> given;
    handler({"proxy.test", 3128, "realm", c.previousFailures},
            [&given](std::optional<platform::net::ProxyCredentials> credentials) { given = credentials; });
    EXPECT_EQ(given.has_value(), c.answered) << c.previousFailures;
    if (given) {
      EXPECT_EQ(given->password, "secret");
    }
  }
  EXPECT_EQ(looked, (std::vector<std::pair<std::string, uint16_t>>{{"proxy.test", 3128}}));
  client_->answer(0, 200, "x");
}

// The program's resolution as the request hook.
class CannedResolving final : public orvanta::ProxyResolving {
 public:
  explicit CannedResolving(orvanta::ProxyResolution result) : result_(std::move(result)) {}
  void resolve(const std::string&, std::function<void(orvanta::ProxyResolution)> completion) override {
    completion(result_);
  }

 private:
  orvanta::ProxyResolution result_;
};

TEST_F(RequestHTTPServiceTest, ResolutionResultsBecomeTheRequestsProxy) {
  using orvanta::Proxy;
  using orvanta::ProxyResolution;
  using orvanta::ProxyResolutionError;
  using orvanta::ProxyType;
  struct Case {
    const char* name;
    ProxyResolution result;
    platform::net::ProxySettings expected;
  };
  platform::net::ProxySettings socks;
  socks.type = platform::net::ProxyType::socks5;
  socks.host = "s.test";
  socks.port = 1080;
  const Case cases[] = {
      {"direct", ProxyResolution::direct(), {}},
      {"http", ProxyResolution::through(Proxy{ProxyType::http, "h.test", 8080}), httpProxy("h.test", 8080)},
      {"https as http", ProxyResolution::through(Proxy{ProxyType::https, "h.test", 443}),
       httpProxy("h.test", 443)},
      {"socks", ProxyResolution::through(Proxy{ProxyType::socks, "s.test", 1080}), socks},
      {"failed goes direct",
       ProxyResolution::failed(ProxyResolutionError::allFailed({ProxyResolutionError::unexpected()})),
       {}},
  };
  for (const auto& c : cases) {
    auto hook = requestProxyResolverFor(std::make_shared<CannedResolving>(c.result));
    std::optional<platform::net::ProxySettings> got;
    hook("https://api.test/time", [&got](platform::net::ProxySettings proxy) { got = proxy; });
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(*got, c.expected) << c.name;
  }
  EXPECT_FALSE(requestProxyResolverFor(nullptr));
}

}  // namespace
}  // namespace tarsel
