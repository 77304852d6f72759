#include "platform/net/proxy/pac_evaluator.h"

#include <chrono>

#include <gtest/gtest.h>

namespace platform::net {
namespace {

using namespace std::chrono_literals;

TEST(PacEvaluatorTest, StandardHelpersAnswerForTheTarget) {
  const std::string script = R"(function FindProxyForURL(url, host) {
    var parts = [url, host, dnsDomainLevels(host), localHostOrDomainIs("www", "www.corp.test"),
                 isInNet("192.168.1.7", "192.168.0.0", "255.255.0.0"), shExpMatch(host, "*.corp.test"),
                 isResolvable("localhost"), dnsResolve("localhost"), typeof myIpAddress(),
                 weekdayRange("SUN", "SAT"), timeRange(0, 23), dateRange(1, 31)];
    return parts.join("|");
  })";
  EXPECT_EQ(
      evaluatePacScript(script, "https://www.corp.test/path?q=1", "www.corp.test"),
      "https://www.corp.test/path?q=1|www.corp.test|2|true|true|true|true|127.0.0.1|string|true|true|true");
}

TEST(PacEvaluatorTest, FailuresAndLimitsGiveNothingInBoundedTime) {
  const PacLimits limits{2000ms, 16 * 1024 * 1024};
  const struct {
    const char* name;
    std::string script;
  } cases[] = {
      {"throws", "function FindProxyForURL(u, h) { throw new Error('no'); }"},
      {"no function", "var FindProxyForURL = 3;"},
      {"endless loop", "function FindProxyForURL(u, h) { for (;;) {} }"},
      {"endless allocation",
       "function FindProxyForURL(u, h) { var k = []; for (;;) k.push(new Array(1e5).join('x') + k.length); "
       "}"},
      {"allocation caught and retried",
       "function FindProxyForURL(u, h) { var k = []; for (;;) { try { k.push(new Array(1e5).join('y') + "
       "k.length); } catch (e) {} } }"},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(evaluatePacScript(c.script, "https://a.test/", "a.test", limits), std::nullopt) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << c.name;
  }
  // A target that would break the framing never reaches the helper.
  EXPECT_EQ(
      evaluatePacScript("function FindProxyForURL(u, h) { return 'DIRECT'; }", "https://a.test/\nx", "a"),
      std::nullopt);
}

}  // namespace
}  // namespace platform::net
