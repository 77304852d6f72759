#include "platform/ipc/caller_pins.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace platform::ipc {
namespace {

TEST(CallerPinsTest, TheExecutableOfAProcessThatIsGoneIsNotReadFromAnother) {
  EXPECT_EQ(CallerPins::processExecutable(::getpid()), std::filesystem::read_symlink("/proc/self/exe"));
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(CallerPins::processExecutable(child), std::nullopt);
  EXPECT_EQ(CallerPins::processExecutable(0), std::nullopt);
  EXPECT_EQ(CallerPins::processExecutable(-1), std::nullopt);
}

// A name the bus could not tell about is not pinned as unknown: its next message is asked about again.
TEST(CallerPinsTest, OnlyWhatTheBusToldIsPinned) {
  int reads = 0;
  CallerPins pins([&reads](pid_t pid) -> std::optional<std::filesystem::path> {
    ++reads;
    return "/bin/program-" + std::to_string(pid);
  });
  EXPECT_EQ(pins.pin(":1.4", [] { return std::nullopt; }), std::nullopt);
  auto first = pins.pin(":1.4", [] { return PeerCredentials{1000, 7}; });
  ASSERT_TRUE(first);
  EXPECT_EQ(first->executable, "/bin/program-7");
  int asked = 0;
  auto again = pins.pin(":1.4", [&asked] {
    ++asked;
    return PeerCredentials{1000, 8};
  });
  ASSERT_TRUE(again);
  EXPECT_EQ(again->credentials, (PeerCredentials{1000, 7}));
  EXPECT_EQ(again->executable, "/bin/program-7");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace platform::ipc
