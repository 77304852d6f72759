// The recorder's caller check on a real session bus (dbus-run-session): the recorder's bus service runs here,
// with /usr/bin/sleep as "the support client", and bus_exec_probe tries to pass as it: it opens a
// connection, and a child of it keeps the connection while the process that opened it runs sleep.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "base/thread_dispatch_queue.h"
#include "platform/ipc/bus.h"
#include "recorder/app/kestrix_bus_service.h"

namespace kestrix {
namespace {

namespace ipc = platform::ipc;

// Runs the probe and collects its "<label>: <error name>" lines; the process that ran the genuine program
// is ended once the child has reported.
std::map<std::string, std::string> runProbe(const std::string& genuine, const std::string& mode) {
  int output[2];
  if (::pipe(output) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  std::string program = BUS_EXEC_PROBE;
  char* argv[] = {program.data(), const_cast<char*>(genuine.c_str()), const_cast<char*>(mode.c_str()),
                  nullptr};
  pid_t pid = -1;
  const int started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  std::map<std::string, std::string> lines;
  if (started == 0) {
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while (text.find("second: ") == std::string::npos || text.back() != '\n') {
      n = ::read(output[0], buffer, sizeof buffer);
      if (n <= 0)
        break;
      text.append(buffer, static_cast<size_t>(n));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const auto line = text.substr(at, end - at);
      const auto colon = line.find(": ");
      if (colon != std::string::npos)
        lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
  }
  ::close(output[0]);
  return lines;
}

class CallerIdentityTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session (ctest does)";
    bus_ = ipc::openSessionBus().value_or(nullptr);
    ASSERT_NE(bus_, nullptr);
    service_ = KestrixBusService::start({bus_,
                                         main_.executor(),
                                         [] { return nullptr; },
                                         CallerCheck(::getuid(), genuine_, &CallerCheck::processExecutable),
                                         [] {},
                                         {}});
    ASSERT_NE(service_, nullptr);
  }
  void TearDown() override {
    service_.reset();
    main_.stop();
  }

  const std::filesystem::path genuine_ = std::filesystem::canonical("/usr/bin/sleep");
  orvanta::ThreadDispatchQueue main_{"Main"};
  std::shared_ptr<ipc::Bus> bus_;
  std::shared_ptr<KestrixBusService> service_;
};

// Refused at its first call, the connection stays refused after the process that opened it runs the genuine
// program (the bus still names that process), whoever speaks on the connection.
TEST_F(CallerIdentityTest, ACallerRefusedOnceStaysRefusedAfterExecingTheGenuineProgram) {
  auto lines = runProbe(genuine_.string(), "call-then-exec");
  EXPECT_EQ(lines["first"], ipc::kErrorAccessDenied);
  EXPECT_EQ(lines["second"], ipc::kErrorAccessDenied);
}

// What the check cannot tell: a connection whose first call comes once the process that opened it runs the
// genuine program is taken for the genuine program (its call here is read, and refused only for its missing
// arguments). This is the limit the check's comment states, and it shows the check passes the genuine
// program.
TEST_F(CallerIdentityTest, AConnectionIsJudgedByItsProcessAtItsFirstCall) {
  auto lines = runProbe(genuine_.string(), "exec-then-call");
  EXPECT_EQ(lines["second"], ipc::kErrorInvalidArgs);
}

}  // namespace
}  // namespace kestrix
