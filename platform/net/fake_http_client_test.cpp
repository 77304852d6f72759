#include "platform/net/fake_http_client.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

// Requests wait for the test's answer unless a responder takes them; a cancelled call never completes.
TEST(FakeHttpClientTest, RecordsRequestsAndCompletesThemWhenTheTestSays) {
  FakeHttpClient fake;
  HttpClient& client = fake;
  std::vector<HttpResponse> responses;
  const auto record = [&](HttpResponse response) { responses.push_back(std::move(response)); };

  HttpRequest request;
  request.method = "POST";
  request.url = "https://backend.invalid/api";
  request.body = "{}";
  client.send(request, record);
  auto cancelled = client.send(request, record);
  cancelled->cancel();
  ASSERT_EQ(fake.requestCount(), 2u);
  EXPECT_EQ(fake.request(0).body, "{}");
  EXPECT_TRUE(responses.empty());

  EXPECT_TRUE(fake.answer(0, 201, "created"));
  EXPECT_FALSE(fake.answer(0, 500));  // once only
  EXPECT_FALSE(fake.fail(1, HttpError::timeout));
  EXPECT_TRUE(fake.cancelled(1));

  fake.setResponder([](const HttpRequest& r) -> std::optional<HttpResponse> {
    if (r.method != "GET")
      return std::nullopt;
    return HttpResponse{HttpError::none, {}, 200, {}, "auto"};
  });
  request.method = "GET";
  client.send(request, record);
  ASSERT_EQ(responses.size(), 2u);
  EXPECT_EQ(responses[0].status, 201);
  EXPECT_EQ(responses[0].body, "created");
  EXPECT_EQ(responses[1].body, "auto");
}

}  // namespace
}  // namespace platform::net
