#include "client/framework/system/app_utils.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/eventually.h"

extern char** environ;

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// The probe program the build puts beside this test binary.
std::filesystem::path probeProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvanta_instance_probe";
}

pid_t spawn(const std::filesystem::path& program, const char* mode) {
  std::string path = program.string();
  std::string argument = mode;
  char* argv[] = {path.data(), argument.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0) << path;
  return pid;
}

// Waits for the child to end, at most `timeout`; its wait status, or nothing when it still runs.
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  std::optional<int> status;
  test::eventually(
      [&] {
        int raw = 0;
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid)
          status = raw;
        return status || done < 0;
      },
      timeout);
  return status;
}

// Waits until the child runs the program itself (posix_spawn returns before the child has exec'd).
bool waitUntilRunning(pid_t pid, const std::filesystem::path& program) {
  return test::eventually(
      [&] {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program;
      },
      30s);
}

class TerminateOtherInstancesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(probeProgram())) << "build the target orvanta_instance_probe";
    // Private copies, so probes of any other test run are out of reach.
    root_ = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "instances";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "a");
    std::filesystem::create_directories(root_ / "b");
    std::filesystem::copy_file(probeProgram(), copyA());
    std::filesystem::copy_file(probeProgram(), copyB());
    // The private runtime folder where copies publish their activation policy; the probes inherit it.
    std::filesystem::create_directories(root_ / "runtime");
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
  }

  std::filesystem::path marks() const { return root_ / "runtime" / "orvanta-instances"; }

  bool waitForMark(pid_t pid) {
    return test::eventually([&] { return AppUtils::runsAsAccessory(marks(), pid); }, 30s);
  }

  void TearDown() override {
    for (pid_t pid : children_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path copyA() const { return root_ / "a" / "orvanta_instance_probe"; }
  std::filesystem::path copyB() const { return root_ / "b" / "orvanta_instance_probe"; }

  pid_t start(const std::filesystem::path& program) {
    pid_t pid = spawn(program, "wait");
    children_.push_back(pid);
    EXPECT_TRUE(waitUntilRunning(pid, program));
    return pid;
  }

  void forget(pid_t pid) { std::erase(children_, pid); }

  std::filesystem::path root_;
  std::vector<pid_t> children_;
};

TEST_F(TerminateOtherInstancesTest, EndsACopyOfTheSameExecutableAndSparesOneAtAnotherPath) {
  pid_t sameProgram = start(copyA());
  pid_t sameNameElsewhere = start(copyB());

  auto ender = waitForExit(spawn(copyA(), "end-others"), 60s);
  ASSERT_TRUE(ender);
  ASSERT_TRUE(WIFEXITED(*ender));
  EXPECT_EQ(WEXITSTATUS(*ender), 10) << "it should report that a copy had to be ended";

  auto ended = waitForExit(sameProgram, 60s);
  ASSERT_TRUE(ended) << "the copy of the same executable still runs";
  forget(sameProgram);
  EXPECT_TRUE(WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGTERM);

  EXPECT_FALSE(waitForExit(sameNameElsewhere, 0ms)) << "the program at the other path was ended";

  // Nothing left to end: the answer is now true.
  auto again = waitForExit(spawn(copyA(), "end-others"), 60s);
  ASSERT_TRUE(again && WIFEXITED(*again));
  EXPECT_EQ(WEXITSTATUS(*again), 0);
  EXPECT_FALSE(waitForExit(sameNameElsewhere, 0ms));
}

// A copy started for another X display belongs to another desktop (parallel test runs each have their own
// server): only the copy on this display is ended.
TEST_F(TerminateOtherInstancesTest, ACopyOnAnotherDisplayIsLeftAlone) {
  const char* own = std::getenv("DISPLAY");
  const std::optional<std::string> saved = own ? std::optional<std::string>(own) : std::nullopt;
  ::setenv("DISPLAY", ":4242", 1);
  pid_t elsewhere = start(copyA());
  if (saved)
    ::setenv("DISPLAY", saved->c_str(), 1);
  else
    ::unsetenv("DISPLAY");
  pid_t here = start(copyA());

  auto ender = waitForExit(spawn(copyA(), "end-others"), 60s);
  ASSERT_TRUE(ender && WIFEXITED(*ender));
  EXPECT_EQ(WEXITSTATUS(*ender), 10);
  ASSERT_TRUE(waitForExit(here, 60s)) << "the copy on this display still runs";
  forget(here);
  EXPECT_FALSE(waitForExit(elsewhere, 0ms)) << "the copy on the other display was ended";
}

TEST_F(TerminateOtherInstancesTest, AHiddenCopyStartedFirstOutlivesTheStartOfANormalOne) {
  // The agent's hidden copy for an unattended session, then a copy the user starts: only a regular copy that
  // ran before is ended, the hidden one goes on with its session.
  pid_t hidden = spawn(copyA(), "wait-accessory");
  children_.push_back(hidden);
  ASSERT_TRUE(waitForMark(hidden));
  pid_t regular = start(copyA());

  auto ender = waitForExit(spawn(copyA(), "end-others"), 60s);
  ASSERT_TRUE(ender && WIFEXITED(*ender));
  EXPECT_EQ(WEXITSTATUS(*ender), 10);
  auto ended = waitForExit(regular, 60s);
  ASSERT_TRUE(ended) << "the regular copy still runs";
  forget(regular);
  EXPECT_FALSE(waitForExit(hidden, 0ms)) << "the hidden copy was ended";

  // With only the hidden copy left, a start ends nothing and goes on at once.
  auto again = waitForExit(spawn(copyA(), "end-others"), 60s);
  ASSERT_TRUE(again && WIFEXITED(*again));
  EXPECT_EQ(WEXITSTATUS(*again), 0);
  EXPECT_FALSE(waitForExit(hidden, 0ms));
}

TEST_F(TerminateOtherInstancesTest, AMarkLeftForAnEarlierProcessOfTheSameIdSparesNothing) {
  pid_t regular = start(copyA());
  // What a hidden copy that died leaves behind, found under the id the kernel gave this copy later.
  std::filesystem::create_directories(marks());
  std::ofstream(marks() / std::to_string(regular)) << "accessory 1\n";
  EXPECT_FALSE(AppUtils::runsAsAccessory(marks(), regular));

  auto ender = waitForExit(spawn(copyA(), "end-others"), 60s);
  ASSERT_TRUE(ender && WIFEXITED(*ender));
  EXPECT_EQ(WEXITSTATUS(*ender), 10);
  ASSERT_TRUE(waitForExit(regular, 60s));
  forget(regular);
}

TEST_F(TerminateOtherInstancesTest, AnAccessoryThatTurnsRegularAgainLosesItsMark) {
  AppUtils::publishActivationPolicy(true, marks(), ::getpid());
  EXPECT_TRUE(AppUtils::runsAsAccessory(marks(), ::getpid()));
  EXPECT_EQ(std::filesystem::status(marks()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  AppUtils::publishActivationPolicy(false, marks(), ::getpid());
  EXPECT_FALSE(AppUtils::runsAsAccessory(marks(), ::getpid()));
  EXPECT_FALSE(std::filesystem::exists(marks() / std::to_string(::getpid())));
}

TEST(TerminateOtherInstancesRulesTest, AbsentExecutableMatchesNothing) {
  // Processes whose executable cannot be read (other users', kernel threads) must not match an empty path.
  EXPECT_TRUE(AppUtils::terminateOtherInstances({}, ::getpid(), ::getuid()));
}

}  // namespace
}  // namespace orvanta
