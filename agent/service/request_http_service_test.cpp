#include "agent/service/request_http_service.h"

#include <future>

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
  RequestHTTPService service_{{client_, signer_, {}, {}, 60s}};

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
    auto outcome = send(first);
    const auto index = client_->requestCount();
    ASSERT_TRUE(client_->waitForRequests(index));
    client_->answer(index - 1, 200, body);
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
    RequestHTTPService shortLived{{client_, signer_, {}, {}, 60s}};
    shortLived.send(GetServerTimeRequest{}.http("https://api.test"),
                    RequestHTTPService::RawCompletion([&called](auto, auto, auto) { called = true; }));
    ASSERT_TRUE(client_->waitForRequests(2));
  }
  EXPECT_TRUE(client_->cancelled(1));
  client_->answer(1, 200, "late");
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tarsel
