// The desktop entry's road for links: the entry the install step writes names the client with the link as its
// argument, and a link handed that way reaches the client's delegate (its session-code logic), without the
// whole code in the log.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/x11_test_support.h"

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

class ShellLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("shell-link-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* folder : {"config", "cache", "shared", "runtime", "prefix"})
      fs::create_directories(root_ / folder);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    ::setenv("ORVANTA_SHARED_BASE", (root_ / "shared").c_str(), 1);
    // Addresses nobody answers: the client starts, the session never does.
    std::ofstream(root_ / "client.json")
        << R"({"APIBaseURL":"https://127.0.0.1:9/","EdgeAPIBaseURL":"https://127.0.0.1:9/",)"
           R"("SocketBaseURL":"https://127.0.0.1:9/"})";
    ::setenv("ORVANTA_CLIENT_CONFIG", (root_ / "client.json").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    std::string error;
    ASSERT_TRUE(xvfb_.start(error)) << error;
  }

  void TearDown() override {
    xvfb_.stop();
    fs::remove_all(root_);
  }

  std::string logText(pid_t pid) const {
    const auto file = processLogFile(root_ / "shared", pid);
    return file ? readTextFile(*file) : std::string();
  }

  bool waitForLog(pid_t pid, const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (logText(pid).find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  fs::path root_;
  XvfbServer xvfb_;
};

TEST_F(ShellLinkTest, ALinkOpenedThroughTheInstalledEntryReachesTheClient) {
  const auto prefix = root_ / "prefix";
  const auto install = runCommand({ORVANTA_CMAKE, "--install", ORVANTA_BUILD_DIR, "--component",
                                   "desktop_entry", "--prefix", prefix.string()});
  ASSERT_TRUE(install.exited && install.status == 0) << install.output;
  const auto entry = readTextFile(prefix / "share/applications/orvanta.desktop");
  ASSERT_NE(entry.find("MimeType=x-scheme-handler/derezudaz;"), std::string::npos) << entry;

  std::string exec;
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Exec=", 0) == 0)
      exec = line.substr(5);
  auto argv = split(exec);
  ASSERT_EQ(argv.size(), 2u) << exec;
  // This prefix has nothing in it that the entry reserves: the program stands unquoted, as launchers that
  // take the line's first word as it stands (xdg-open's generic fallback) need it.
  EXPECT_EQ(argv[0], (prefix / "libexec/orvanta/Orvanta").string()) << exec;
  ASSERT_EQ(argv[1], "%u");

  // What the desktop runs for the link, with the built client in the installed one's place.
  const std::string code = "482913765";
  argv[0] = ORVANTA_CLIENT_PROGRAM;
  argv[1] = "derezudaz://join?code=" + code;
  argv.push_back("fileLogsLevel=trace");
  ChildProcess process;
  ASSERT_TRUE(process.start(argv));
  const pid_t pid = process.pid();
  EXPECT_TRUE(waitForLog(pid, "Handle Deeplink URL: ")) << logText(pid);
  EXPECT_TRUE(waitForLog(pid, "Set the session code from deeplink: ")) << logText(pid);
  // The link's code goes through the client loop like a typed one.
  EXPECT_TRUE(waitForLog(pid, "userEvent(ClientUserEvent.DiscoverSession)")) << logText(pid);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(process.waitExit(30s), 0);
  const auto log = logText(pid);

  EXPECT_EQ(log.find(code), std::string::npos) << "the whole code is in the log";
}

}  // namespace
}  // namespace orvanta::test
