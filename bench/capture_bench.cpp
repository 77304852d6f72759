// Prints how many full-screen captures of 1920x1080 the XShm capturer makes per second and the bytes per
// second that represents, beside memcpy of a buffer of the same size (the physical floor for moving those
// bytes). Uses $DISPLAY when it opens, otherwise a private Xvfb of 1920x1080x24.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/x11/screen_capturer.h"

extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr auto kRunTime = std::chrono::seconds(3);

// Starts Xvfb on a display number of its choosing; gives its pid (or -1) and sets DISPLAY.
pid_t startXvfb() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"Xvfb",         "-displayfd", "1",   "-screen", "0",
                        "1920x1080x24", "-nolisten",  "tcp", nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  pollfd fd{fds[0], POLLIN, 0};
  char c = 0;
  while (pid > 0 && poll(&fd, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    number.push_back(c);
  close(fds[0]);
  if (pid > 0 && number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  if (pid > 0)
    setenv("DISPLAY", (":" + number).c_str(), 1);
  return pid;
}

template <typename Work>
double perSecond(Work&& work) {
  auto start = std::chrono::steady_clock::now();
  long count = 0;
  std::chrono::duration<double> elapsed{0};
  do {
    if (!work())
      return -1;
    ++count;
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed < kRunTime);
  return static_cast<double>(count) / elapsed.count();
}

void print(const char* what, double rate, double bytes) {
  std::printf("%-34s %10.1f /s  %10.1f MB/s\n", what, rate, rate * bytes / 1e6);
}

}  // namespace

int main() {
  pid_t xvfb = -1;
  auto capturer = platform::makeX11ScreenCapturer();
  platform::Image image;
  std::string error;
  const platform::Rect screen{0, 0, kWidth, kHeight};
  const auto capture = [&] {
    auto taken = capturer->capture(screen, {}, image);
    if (!taken)
      error = taken.error().message;
    return taken.has_value();
  };
  if (std::getenv("DISPLAY") == nullptr || !capture()) {
    xvfb = startXvfb();
    if (xvfb < 0) {
      std::fprintf(stderr, "capture_bench: no X display and Xvfb could not be started\n");
      return 1;
    }
    capturer = platform::makeX11ScreenCapturer();
    if (!capture()) {
      std::fprintf(stderr, "capture_bench: capture failed: %s\n", error.c_str());
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
      return 1;
    }
  }
  const double bytes = static_cast<double>(kWidth) * kHeight * 4;
  std::printf("capture_bench: %dx%d on %s, %.1f MB a frame\n", image.width, image.height,
              std::getenv("DISPLAY"), bytes / 1e6);

  double captures = perSecond(capture);
  if (captures < 0)
    std::fprintf(stderr, "capture_bench: capture failed: %s\n", error.c_str());
  else
    print("XShm capture (to RGBA)", captures, bytes);

  std::vector<uint8_t> source(static_cast<size_t>(bytes), 0x5a);
  std::vector<uint8_t> target(static_cast<size_t>(bytes));
  double copies = perSecond([&] {
    std::memcpy(target.data(), source.data(), source.size());
    // Keeps the copy from being optimised away.
    source[static_cast<size_t>(target[0]) % source.size()] ^= 1;
    return true;
  });
  print("memcpy of the same buffer", copies, bytes);

  if (xvfb > 0) {
    capturer.reset();
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  return captures < 0 ? 1 : 0;
}
