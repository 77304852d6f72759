#include "platform/net/proxy/pac_evaluator.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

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

// The helper process (a child of this test whose name is the helper's), once it exists; 0 when none.
pid_t helperChild() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (text.find("(orvanta-pac-hel") == std::string::npos || close == std::string::npos)
      continue;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid())
      return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The script comes from the network: the engine is not its only wall. While it runs, the helper process has
// given up gaining privileges, runs under a system-call filter and has a processor-time limit.
TEST(PacEvaluatorTest, TheScriptRunsInASandboxedProcess) {
  auto answer = std::async(std::launch::async, [] {
    return evaluatePacScript("function FindProxyForURL(u, h) { for (;;) {} }", "https://a.test/", "a.test",
                             PacLimits{60s, 16 * 1024 * 1024});
  });
  // The helper enters the sandbox right after reading its input; the endless script keeps it there.
  std::string status;
  std::string limits;
  pid_t helper = 0;
  for (int i = 0; i < 3000 && status.find("Seccomp:\t2") == std::string::npos; ++i) {
    std::this_thread::sleep_for(10ms);
    if (!helper)
      helper = helperChild();
    if (helper) {
      status = readAll("/proc/" + std::to_string(helper) + "/status");
      limits = readAll("/proc/" + std::to_string(helper) + "/limits");
    }
  }
  ASSERT_NE(helper, 0);
  ::kill(helper, SIGKILL);
  EXPECT_EQ(answer.get(), std::nullopt);
  EXPECT_NE(status.find("NoNewPrivs:\t1"), std::string::npos) << status;
  EXPECT_NE(status.find("Seccomp:\t2"), std::string::npos) << status;
  EXPECT_NE(limits.find("Max cpu time              10                   11"), std::string::npos) << limits;
}

TEST(PacEvaluatorTest, AScriptMayLookNamesUpOnlySoOften) {
  const std::string script = R"(function FindProxyForURL(url, host) {
    var answered = 0;
    for (var i = 0; i < 200; i++) if (dnsResolve("localhost") !== null) answered++;
    return String(answered);
  })";
  EXPECT_EQ(evaluatePacScript(script, "https://a.test/", "a.test"), "32");
}

}  // namespace
}  // namespace platform::net
