#include "platform/net/proxy/pac_evaluator.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log/log.h"
#include "platform/net/proxy/run_program.h"
#include "tests/support/eventually.h"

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
  orvanta::test::eventually(
      [&] {
        if (!helper)
          helper = helperChild();
        if (helper) {
          status = readAll("/proc/" + std::to_string(helper) + "/status");
          limits = readAll("/proc/" + std::to_string(helper) + "/limits");
        }
        return status.find("Seccomp:\t2") != std::string::npos;
      },
      30s);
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

// A folder of the user's for one test, removed after it.
struct TemporaryFolder {
  std::filesystem::path path;
  TemporaryFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "pac-hostile-XXXXXX").string();
    path = ::mkdtemp(name.data());
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// Code that escaped the script engine (preloaded into the helper, it runs once the walls are up) is refused
// whatever it tries against the user: their files, the network and the session bus, their other processes.
// Each try must fail with the filter's EPERM, not with what the kernel would have said, and evaluation still
// answers afterwards.
TEST(PacEvaluatorTest, HostileCodeInTheHelperIsRefusedEverythingButItsWork) {
  TemporaryFolder folder;
  const auto file = folder.path / "notes.txt";
  std::ofstream(file) << "the user's words";
  const auto madeFolder = folder.path / "made-here";
  std::filesystem::create_directory(madeFolder);
  // A listening Unix socket, as the session bus is.
  const auto busPath = folder.path / "bus";
  const int bus = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", busPath.c_str());
  ASSERT_EQ(::bind(bus, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(bus, 4), 0);

  const std::string script = "function FindProxyForURL(u, h) { return 'DIRECT'; }";
  const std::string input =
      "https://a.test/\na.test\n127.0.0.1\n" + std::to_string(script.size()) + "\n" + script;
  auto result =
      runProgram({pacHelperPath(), "--memory-limit", "16777216"},
                 {"LD_PRELOAD=" ORVANTA_PAC_HOSTILE_PRELOAD, "ORVANTA_HOSTILE=probe",
                  "ORVANTA_HOSTILE_FILE=" + file.string(), "ORVANTA_HOSTILE_DIR=" + madeFolder.string(),
                  "ORVANTA_HOSTILE_BUS=" + busPath.string()},
                 input, 20s);
  ::close(bus);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0) << result->errors;
  EXPECT_EQ(result->output, "=DIRECT");

  std::map<std::string, std::string> outcomes;
  std::istringstream lines(result->errors);
  for (std::string line; std::getline(lines, line);) {
    const auto space = line.find(' ');
    if (space != std::string::npos)
      outcomes[line.substr(0, space)] = line.substr(space + 1);
  }
  const char* const tries[] = {
      "openat2",       "open-truncate",  "openat-truncate", "openat-write", "openat-create", "creat",
      "truncate",      "ftruncate",      "mknodat",         "mknod",        "setxattr",      "lsetxattr",
      "fsetxattr",     "removexattr",    "unlink",          "rename",       "socket-tcp",    "socket-udp",
      "socket-unix",   "socket-netlink", "socketpair",      "connect",      "sendto",        "kill",
      "kill-everyone", "tgkill",         "pidfd_open",      "ptrace",       "execve",        "clone",
      "memfd_create",  "io_uring_setup",
  };
  for (const char* attempt : tries)
    EXPECT_EQ(outcomes[attempt], "refused") << attempt << "\n" << result->errors;

  EXPECT_EQ(readAll(file), "the user's words");
  EXPECT_TRUE(std::filesystem::is_empty(madeFolder));
  char value[8];
  EXPECT_LT(::getxattr(file.c_str(), "user.hostile", value, sizeof value), 0);
}

// The helper's side of the conversation is not trusted: a helper that asks for what no script may have it
// look up, or more often than allowed, is ended, and one that dies gives no answer; each says why in the log.
TEST(PacEvaluatorTest, AHelperThatMisbehavesIsEndedWithAReason) {
  std::mutex mutex;
  std::vector<std::string> lines;
  platform::setLogSink([&](LogLevel, std::string_view component, std::string_view message) {
    std::lock_guard lock(mutex);
    lines.push_back(std::string(component) + ": " + std::string(message));
  });
  const struct {
    const char* mode;
    const char* reason;
  } cases[] = {
      {"bad-name",
       "PAC: The PAC helper broke its protocol and was ended: a look-up of something that is no host name"},
      {"many-names", "PAC: The PAC helper broke its protocol and was ended: more than 32 look-ups"},
      {"abort", "PAC: The PAC helper was ended by signal 6"},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard lock(mutex);
      lines.clear();
    }
    const PacHelperProgram hostile{
        {}, {"LD_PRELOAD=" ORVANTA_PAC_HOSTILE_PRELOAD, std::string("ORVANTA_HOSTILE=") + c.mode}};
    EXPECT_EQ(evaluatePacScript("function FindProxyForURL(u, h) { return 'DIRECT'; }", "https://a.test/",
                                "a.test", PacLimits{10s, 16 * 1024 * 1024}, hostile),
              std::nullopt)
        << c.mode;
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 1u) << c.mode;
    EXPECT_EQ(lines[0].rfind(c.reason, 0), 0u) << lines[0];
  }
  platform::setLogSink({});
}

}  // namespace
}  // namespace platform::net
