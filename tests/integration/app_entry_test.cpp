// The support client as a real process: what it prints and how it ends, the windows it shows on a private X
// server, and the lines its log file holds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/integration/x11_test_support.h"
#include "tests/integration/x11_test_windows.h"

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The viewable windows directly under the root.
std::vector<XWindowInfo> viewableWindows() {
  std::vector<XWindowInfo> windows = topLevelWindows();
  std::erase_if(windows, [](const XWindowInfo& window) { return !window.viewable; });
  return windows;
}

class AppEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    root_ = fs::path(cache ? cache : fs::temp_directory_path().string()) /
            ("app-entry-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* folder : {"config", "cache", "shared", "runtime"})
      fs::create_directories(root_ / folder);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    ::setenv("ORVANTA_SHARED_BASE", (root_ / "shared").c_str(), 1);
    writeConfiguration("https://127.0.0.1:1");
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
  }

  // The client's settings file with every back-end address at `api`.
  void writeConfiguration(const std::string& api) {
    const auto file = root_ / "client.json";
    std::ofstream(file) << R"({"APIBaseURL":")" << api << R"(","EdgeAPIBaseURL":")" << api
                        << R"(","LiveAPIBaseURL":")" << api << R"(","LiveEdgeAPIBaseURL":")" << api
                        << R"("})";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("ORVANTA_CLIENT_CONFIG", file.c_str(), 1);
  }

  void TearDown() override {
    xvfb_.stop();
    fs::remove_all(root_);
  }

  void startDisplay() {
    std::string error;
    ASSERT_TRUE(xvfb_.start(error)) << error;
  }

  static std::vector<std::string> client(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ORVANTA_CLIENT_PROGRAM);
    return arguments;
  }

  // A run that stays open without a code: a root run outside the agent exists only to rejoin a session, so
  // as root the tests start the client the way the agent does.
  static std::vector<std::string> stayingClient(std::vector<std::string> arguments) {
    if (::geteuid() == 0)
      arguments.push_back("-service");
    return client(std::move(arguments));
  }

  // The log file of the client with this process id.
  std::optional<fs::path> logFile(pid_t pid) const { return processLogFile(root_ / "shared", pid); }

  // Waits until the client's log holds `text`.
  bool waitForLog(pid_t pid, const std::string& text, std::chrono::seconds timeout = 30s) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto file = logFile(pid); file && readTextFile(*file).find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  std::optional<XWindowInfo> waitForWindow(const std::string& title, std::chrono::seconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& window : viewableWindows())
        if (window.title == title)
          return window;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  // Ends the client with SIGTERM and answers its exit status.
  static std::optional<int> terminate(ChildProcess& process) {
    ::kill(process.pid(), SIGTERM);
    return process.waitExit(30s);
  }

  fs::path root_;
  XvfbServer xvfb_;
};

TEST_F(AppEntryTest, TheOrganisationVerbsPrintTheirAnswerAndEndWithoutAnyDisplay) {
  ::unsetenv("DISPLAY");
  auto set = runCommand(client({"setAllowedOrgIDs=7,9"}));
  ASSERT_TRUE(set.exited);
  EXPECT_EQ(set.status, 0);
  EXPECT_NE(set.output.find("updated allowedOrgIDs: '7,9'"), std::string::npos) << set.output;

  auto get = runCommand(client({"getAllowedOrgIDs", "autoupgrade=Enabled"}));
  ASSERT_TRUE(get.exited);
  EXPECT_EQ(get.status, 0);
  EXPECT_EQ(get.output, "allowedOrgIDs: '7,9'\n");

  auto cleared = runCommand(client({"setAllowedOrgIDs="}));
  ASSERT_TRUE(cleared.exited);
  EXPECT_EQ(cleared.status, 0);
  EXPECT_NE(cleared.output.find("allowedOrgIDs is cleared"), std::string::npos) << cleared.output;
}

TEST_F(AppEntryTest, TheHeadlessShapeShowsNoWindowAndSigtermEndsItInOrder) {
  startDisplay();
  ChildProcess process;
  ASSERT_TRUE(process.start(stayingClient({"hideUI=true", "fileLogsLevel=trace"})));
  ASSERT_TRUE(waitForLog(process.pid(), "configureServices"));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(viewableWindows().empty());
  const pid_t pid = process.pid();
  EXPECT_EQ(terminate(process), 0);

  const auto file = logFile(pid);
  ASSERT_TRUE(file);
  const auto log = readTextFile(*file);
  const auto reason = log.find("Ending the client: SIGTERM received");
  const auto called = log.find("ApplicationWillTerminate() called");
  const auto dispose = log.find("Dispose services.");
  const auto registryDispose = log.find("Dispose.", dispose == std::string::npos ? 0 : dispose);
  const auto flush = log.find("Flush and shutdown logger.");
  ASSERT_NE(reason, std::string::npos) << log;
  ASSERT_NE(called, std::string::npos) << log;
  ASSERT_NE(dispose, std::string::npos) << log;
  EXPECT_LT(reason, called);
  ASSERT_NE(registryDispose, std::string::npos) << log;
  ASSERT_NE(flush, std::string::npos) << log;
  EXPECT_LT(called, dispose);
  EXPECT_LT(dispose, registryDispose);
  EXPECT_LT(registryDispose, flush);
  // The registry's order: media first, accessibility last (whichever implementations fill the slots).
  std::vector<std::string> disposed;
  const std::string marker = "Dispose service: ";
  for (auto at = log.find(marker, registryDispose); at != std::string::npos && at < flush;
       at = log.find(marker, at + 1)) {
    const auto start = at + marker.size();
    disposed.push_back(log.substr(start, log.find('\n', start) - start));
  }
  ASSERT_GE(disposed.size(), 2u) << log;
  EXPECT_NE(disposed.front().find("Media"), std::string::npos) << disposed.front();
  EXPECT_NE(disposed.back().find("Accessibility"), std::string::npos) << disposed.back();
}

// The other termination signals end the client the same orderly way, and its log names each.
TEST_F(AppEntryTest, SigintAndSighupEndTheClientInOrderAndTheLogNamesThem) {
  startDisplay();
  for (const auto& [number, name] : {std::pair{SIGINT, "SIGINT"}, std::pair{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(name);
    ChildProcess process;
    ASSERT_TRUE(process.start(stayingClient({"hideUI=true", "fileLogsLevel=trace"})));
    const pid_t pid = process.pid();
    ASSERT_TRUE(waitForLog(pid, "configureServices"));
    ::kill(pid, number);
    EXPECT_EQ(process.waitExit(30s), 0);
    const auto file = logFile(pid);
    ASSERT_TRUE(file);
    const auto log = readTextFile(*file);
    const auto reason = log.find(std::string("Ending the client: ") + name + " received");
    const auto flush = log.find("Flush and shutdown logger.");
    ASSERT_NE(reason, std::string::npos) << log;
    ASSERT_NE(flush, std::string::npos) << log;
    EXPECT_LT(reason, flush);
  }
}

TEST_F(AppEntryTest, APreLoginRunWithoutACodeEndsByItselfAndSaysWhy) {
  startDisplay();
  ChildProcess process;
  ASSERT_TRUE(process.start(client({"-prelogin", "fileLogsLevel=trace"})));
  const pid_t pid = process.pid();
  EXPECT_EQ(process.waitExit(30s), 0);
  const auto file = logFile(pid);
  ASSERT_TRUE(file);
  const auto log = readTextFile(*file);
  const auto requested = log.find("Termination requested: the run has nothing to do");
  const auto ending = log.find("Ending the client: termination requested");
  const auto flush = log.find("Flush and shutdown logger.");
  ASSERT_NE(requested, std::string::npos) << log;
  ASSERT_NE(ending, std::string::npos) << log;
  ASSERT_NE(flush, std::string::npos) << log;
  EXPECT_LT(requested, ending);
  EXPECT_LT(ending, flush);
}

TEST_F(AppEntryTest, TheWindowedShapeShowsOnePlainMainWindowTitledWithTheAppName) {
  startDisplay();
  ChildProcess process;
  ASSERT_TRUE(process.start(stayingClient({})));
  const auto window = waitForWindow("Orvanta");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->width, 400);
  EXPECT_EQ(window->height, 300);
  std::this_thread::sleep_for(500ms);
  int titled = 0;
  for (const auto& each : viewableWindows())
    titled += each.title == "Orvanta" ? 1 : 0;
  EXPECT_EQ(titled, 1);
  EXPECT_EQ(terminate(process), 0);
}

TEST_F(AppEntryTest, ASecondPlainStartEndsTheFirstCopyAndStartsASecondLater) {
  startDisplay();
  ChildProcess first;
  ASSERT_TRUE(first.start(stayingClient({"fileLogsLevel=trace"})));
  ASSERT_TRUE(waitForLog(first.pid(), "configureServices"));
  const pid_t firstPid = first.pid();
  ChildProcess second;
  ASSERT_TRUE(second.start(stayingClient({"fileLogsLevel=trace"})));
  EXPECT_EQ(first.waitExit(30s), 0);
  ASSERT_TRUE(waitForLog(second.pid(), "configureServices"));
  const auto file = logFile(second.pid());
  ASSERT_TRUE(file);
  const auto log = readTextFile(*file);
  EXPECT_NE(log.find("Asked other instance " + std::to_string(firstPid) + " to quit"), std::string::npos)
      << log;
  EXPECT_EQ(terminate(second), 0);
}

TEST_F(AppEntryTest, ALinkGivenToASecondCopyReachesTheRunningOneWhichKeepsRunning) {
  startDisplay();
  ChildProcess first;
  ASSERT_TRUE(first.start(stayingClient({"fileLogsLevel=trace"})));
  ASSERT_TRUE(waitForLog(first.pid(), "configureServices"));
  const std::string code = "615204837";
  // A code of seven characters is no code: it is handed over but changes nothing; the proper one is taken.
  for (const std::string& link :
       {std::string("derezudaz://join?code=6152048"), "derezudaz://join?code=" + code}) {
    const auto second = runCommand(client({link}));
    ASSERT_TRUE(second.exited) << link;
    EXPECT_EQ(second.status, 0) << link << second.output;
  }
  ASSERT_TRUE(waitForLog(first.pid(), "Set the session code from deeplink: "));
  ASSERT_TRUE(waitForLog(first.pid(), "userEvent(ClientUserEvent.DiscoverSession)"));
  const auto file = logFile(first.pid());
  ASSERT_TRUE(file);
  auto log = readTextFile(*file);
  std::size_t taken = 0;
  for (auto at = log.find("Set the session code from deeplink: "); at != std::string::npos;
       at = log.find("Set the session code from deeplink: ", at + 1))
    ++taken;
  EXPECT_EQ(taken, 1u) << log;
  // The first copy is still there and ends in order.
  EXPECT_EQ(terminate(first), 0);
  log = readTextFile(*file);
  EXPECT_EQ(log.find(code), std::string::npos) << "the whole code is in the log";
}

TEST_F(AppEntryTest, SigtermDuringASessionStartEndsWithStatusZeroAndTheLogHoldsNoCode) {
  // A back end that takes the connection and never answers keeps the session start pending.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string backend = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  writeConfiguration(backend);
  startDisplay();
  ChildProcess process;
  ASSERT_TRUE(process.start(
      stayingClient({"code=480273915", "fileLogsLevel=trace", "derezudaz://join?code=615204837"})));
  ASSERT_TRUE(waitForLog(process.pid(), "Use session code from cmd param"));
  // The discovery of the code reaches the back end, where it stays unanswered.
  pollfd waiting{.fd = listener, .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&waiting, 1, 20000), 1);
  const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(accepted, 0);
  const pid_t pid = process.pid();
  EXPECT_EQ(terminate(process), 0);
  ::close(accepted);
  ::close(listener);

  const auto file = logFile(pid);
  ASSERT_TRUE(file);
  const auto log = readTextFile(*file);
  EXPECT_NE(log.find("Flush and shutdown logger."), std::string::npos);
  EXPECT_EQ(log.find("480273915"), std::string::npos);
  EXPECT_EQ(log.find("615204837"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::test
