#include "agent/service/rest_service.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/fake_http_client.h"

namespace tarsel {
namespace {

TEST(RestServiceTest, OnlyAnHttpsAddressLongerThanFourCharactersIsUsable) {
  struct Case {
    std::optional<std::string> configured;
    bool usable;
  };
  const Case cases[] = {
      {std::nullopt, false},
      {"", false},
      {"http", false},
      {"https://a", true},
      {"https://", false},
      {"http://api.test", false},
      {"ftp://api.test", false},
      {"api.test/v1", false},
      {"https://api.test/v1/", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RestService::usableBaseURL(c.configured).has_value(), c.usable)
        << c.configured.value_or("<none>");
  EXPECT_EQ(RestService::usableBaseURL("https://a"), "https://a");
}

TEST(RestServiceTest, AnUnusableAddressStopsTheProgramWithTheMessage) {
  std::vector<std::string> stops;
  RestService::Options options;
  options.apiBaseURL = [] { return std::optional<std::string>("abcd"); };
  options.fatal = [&stops](std::string_view message) { stops.emplace_back(message); };
  RestService rest(std::move(options));
  rest.getServerTime([](auto, auto, auto) {});
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0], "Missing or empty configuration key 'APIBaseURL'. Application cannot continue.");
}

TEST(RestServiceTest, TheRequestServiceIsMadeOnceAndWithoutOneNothingIsSent) {
  std::atomic<int> made{0};
  auto client = std::make_shared<platform::net::FakeHttpClient>();
  RestService::Options options;
  options.apiBaseURL = [] { return std::optional<std::string>("https://api.test"); };
  options.makeService = [&made, client] {
    ++made;
    RequestHTTPService::Options http;
    http.client = client;
    return std::make_unique<RequestHTTPService>(std::move(http));
  };
  RestService rest(std::move(options));
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&rest] { (void)rest.service(); });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(made.load(), 1);

  RestService::Options none;
  none.apiBaseURL = [] { return std::optional<std::string>("https://api.test"); };
  RestService without(std::move(none));
  bool called = false;
  EXPECT_FALSE(
      without.uploadLogs(nlohmann::json::array({{{"message", "x"}}}), [&called](auto) { called = true; }));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tarsel
