#include "platform/terminal/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/eventually.h"

namespace platform {
namespace {

using orvanta::test::eventually;

// Processes whose process group is `group`, read from /proc.
int groupMembers(pid_t group) {
  int members = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line))
      continue;
    // pid (name) state ppid pgrp …: the name may hold spaces and brackets, so the fields after its end.
    const auto end = line.rfind(')');
    if (end == std::string::npos)
      continue;
    char state = 0;
    long parent = 0;
    long pgrp = 0;
    if (std::sscanf(line.c_str() + end + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 && pgrp == group)
      ++members;
  }
  return members;
}

TEST(ChildProcessTest, ArgumentsReachTheProgramUninterpreted) {
  auto output = runProcess({"/bin/echo", "$HOME; rm -rf /tmp/x", "*"}, false);
  ASSERT_EQ(output.exitStatus, 0);
  EXPECT_EQ(output.standardOutput, "$HOME; rm -rf /tmp/x *\n");
}

TEST(ChildProcessTest, StandardInputIsDevNullAndNoDescriptorIsInherited) {
  // A descriptor of ours without close-on-exec must not reach the child.
  int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  auto output = runProcess({"/bin/sh", "-c", "readlink /proc/self/fd/0; ls /proc/self/fd | wc -l"}, false);
  ::close(leaked);
  ASSERT_EQ(output.exitStatus, 0);
  // 0, 1, 2 and the descriptor ls itself opens on the folder.
  EXPECT_EQ(output.standardOutput, "/dev/null\n4\n");
}

TEST(ChildProcessTest, ChildLeadsItsOwnSession) {
  auto output = runProcess({"/bin/sh", "-c", "ps -o sid= -p $$; echo $$"}, false);
  ASSERT_EQ(output.exitStatus, 0);
  int sid = 0, pid = 0;
  ASSERT_EQ(std::sscanf(output.standardOutput.c_str(), "%d %d", &sid, &pid), 2);
  EXPECT_EQ(sid, pid);
}

TEST(ChildProcessTest, ExitStatusAndSignalAreReported) {
  EXPECT_EQ(runProcess({"/bin/sh", "-c", "exit 3"}, false).exitStatus, 3);
  EXPECT_EQ(runProcess({"/bin/sh", "-c", "kill -TERM $$"}, false).exitStatus, 128 + SIGTERM);
  auto missing = runProcess({"/nonexistent/program"}, false);
  EXPECT_FALSE(missing.exitStatus);
  EXPECT_FALSE(missing.error.empty());
}

TEST(ChildProcessTest, ZombiesAndInvalidIdsAreNotAlive) {
  EXPECT_FALSE(processIsAlive(0));
  EXPECT_FALSE(processIsAlive(-5));
  EXPECT_TRUE(processIsAlive(::getpid()));
  pid_t pid = spawnProcess({"/bin/true"}, {}).value_or(-1);
  ASSERT_GT(pid, 0);
  // Not reaped yet: a zombie, which has ended.
  EXPECT_TRUE(eventually([&] { return !processIsAlive(pid); }));
  EXPECT_EQ(waitForExit(pid), 0);
}

TEST(ChildProcessTest, StartTimeIsTheFieldTheRootLoopReads) {
  EXPECT_FALSE(processStartTime(0));
  // The shell reads field 22 of its own stat line the way the root loop does, then waits to be looked at.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  SpawnOptions options;
  options.standardOutput = fds[1];
  auto spawned =
      spawnProcess({"/bin/bash", "-c",
                    "read -r line < /proc/$$/stat; rest=${line##*) }; set -- $rest; echo ${20}; sleep 5"},
                   options);
  ::close(fds[1]);
  ASSERT_TRUE(spawned) << spawned.error().message;
  const pid_t pid = *spawned;
  ASSERT_GT(pid, 0);
  char buffer[64] = {};
  ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
  ::close(fds[0]);
  ASSERT_GT(n, 0);
  auto start = processStartTime(pid);
  ::kill(pid, SIGKILL);
  waitForExit(pid);
  ASSERT_TRUE(start);
  EXPECT_EQ(std::to_string(*start) + "\n", std::string(buffer));
}

TEST(ChildProcessTest, StoppingAGroupReachesGrandchildren) {
  pid_t pid = spawnProcess({"/bin/sh", "-c", "sleep 98.4711 & sleep 98.4711; wait"}, {}).value_or(-1);
  ASSERT_GT(pid, 0);
  // The shell and both of its children.
  ASSERT_TRUE(eventually([&] { return groupMembers(pid) >= 3; })) << groupMembers(pid);
  ASSERT_TRUE(processGroupIsAlive(pid));
  stopProcessGroup(pid, 0.5);
  EXPECT_EQ(waitForExit(pid), 128 + SIGTERM);
  EXPECT_TRUE(eventually([&] { return !processGroupIsAlive(pid); }));
}

}  // namespace
}  // namespace platform
