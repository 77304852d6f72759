#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/control/deeplink/deep_link_forwarding.h"
#include "platform/ipc/bus.h"

extern char** environ;

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// Runs the second copy with one argument; its exit status, or -1 when it did not end within 30 s.
int runSecondCopy(const std::string& argument) {
  const char* argv[] = {ORVANTA_DEEPLINK_PROBE, argument.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, ORVANTA_DEEPLINK_PROBE, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The running copy's main queue: links arrive here.
struct Received {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::string> links;

  Executor executor() {
    return [](std::function<void()> task) { task(); };
  }
  void add(const std::string& link) {
    {
      std::lock_guard guard(lock);
      links.push_back(link);
    }
    arrived.notify_all();
  }
  bool waitFor(std::size_t count) {
    std::unique_lock guard(lock);
    return arrived.wait_for(guard, 10s, [&] { return links.size() >= count; });
  }
};

TEST(DeepLinkForwardingOnTheSessionBus, ASecondCopyHandsItsLinkToTheRunningOne) {
  const std::string link = "derezudaz://join?code=123456789";
  EXPECT_EQ(runSecondCopy(link), 2);  // nobody runs yet

  auto bus = platform::ipc::openSessionBus().value_or(nullptr);
  ASSERT_TRUE(bus);
  Received received;
  auto receiver = DeepLinkReceiver::start(
      {bus, [&](const std::string& url) { received.add(url); }, received.executor(), ::getuid()});
  ASSERT_TRUE(receiver);

  EXPECT_EQ(runSecondCopy(link), 0);
  ASSERT_TRUE(received.waitFor(1));
  EXPECT_EQ(received.links, std::vector<std::string>{link});

  // Something that is not a link of the scheme is not handed over: a link handed over after it comes alone.
  EXPECT_EQ(runSecondCopy("https://example.test/?code=123456789"), 1);
  const std::string later = "derezudaz://join?code=987654321";
  EXPECT_EQ(runSecondCopy(later), 0);
  ASSERT_TRUE(received.waitFor(2));
  {
    std::lock_guard guard(received.lock);
    EXPECT_EQ(received.links, (std::vector<std::string>{link, later}));
  }

  // The running copy ends: the next copy starts on its own.
  receiver.reset();
  bus.reset();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  int status = runSecondCopy(link);
  while (status != 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    status = runSecondCopy(link);
  }
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace orvanta
