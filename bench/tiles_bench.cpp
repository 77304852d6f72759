// Prints how fast the media stand-in turns the screen into JPEG tiles: XShm capture, the per-tile comparison
// with the previous frame and the TurboJPEG encoding, at 1920x1080 and 3840x2160, once with every tile changed
// (a first frame, a screen switch) and once with a few tiles changed (typing, a moving cursor). Each figure is
// set against the frame budgets of 15 and 30 frames per second, beside memcpy of one frame and the capture
// alone. Uses a private Xvfb of 3840x2160x24 (the screen's content does not matter for the capture cost; the
// encoder gets a synthetic desktop-like picture, since an empty Xvfb screen compresses unrealistically well).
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

#include "platform/media/tile_encoder.h"
#include "platform/x11/screen_capturer.h"

extern char** environ;

namespace {

constexpr auto kRunTime = std::chrono::seconds(3);

pid_t startXvfb() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"Xvfb",         "-displayfd", "1",   "-screen", "0",
                        "3840x2160x24", "-nolisten",  "tcp", nullptr};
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

// Window-like areas of flat colour, gradients and text-like noise.
void paintDesktop(platform::Image& image, unsigned seed) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint8_t* p = image.pixel(x, y);
      const int area = (x / 480 + y / 270) % 3;
      if (area == 0) {
        p[0] = 236, p[1] = 236, p[2] = 240;
        if ((y % 18) < 11 && ((x * 7 + y * 13 + seed) % 5) < 2)
          p[0] = p[1] = p[2] = 30;  // rows of "text"
      } else if (area == 1) {
        p[0] = static_cast<uint8_t>(x * 255 / image.width);
        p[1] = static_cast<uint8_t>(y * 255 / image.height);
        p[2] = 160;
      } else {
        p[0] = 40, p[1] = 44, p[2] = 52;
      }
      p[3] = 255;
    }
  }
}

// Changes `count` tiles spread over the frame (a few pixels in each).
void touchTiles(platform::Image& image, int tileSize, int count, unsigned frame) {
  const int columns = (image.width + tileSize - 1) / tileSize;
  const int rows = (image.height + tileSize - 1) / tileSize;
  for (int i = 0; i < count; ++i) {
    const int tile = static_cast<int>((static_cast<unsigned>(i) * 7919u + frame * 31u) %
                                      static_cast<unsigned>(columns * rows));
    const int x = (tile % columns) * tileSize + 5;
    const int y = (tile / columns) * tileSize + 5;
    if (x < image.width && y < image.height)
      image.pixel(x, y)[0] ^= 0x80;
  }
}

void line(const char* what, double rate) {
  const double ms = rate > 0 ? 1000.0 / rate : 0;
  std::printf("  %-44s %8.1f /s  %7.2f ms  1/15 s: %-4s 1/30 s: %s\n", what, rate, ms,
              ms <= 1000.0 / 15 ? "ok" : "OVER", ms <= 1000.0 / 30 ? "ok" : "OVER");
}

bool run(platform::ScreenCapturer& capturer, int width, int height) {
  const platform::Rect region{0, 0, width, height};
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  std::printf("%dx%d (%.1f MB a frame, %d x %d tiles of 256)\n", width, height, bytes / 1e6,
              (width + 255) / 256, (height + 255) / 256);
  platform::Image frame;
  std::string error;
  if (!capturer.capture(region, {}, frame, error)) {
    std::fprintf(stderr, "tiles_bench: capture failed: %s\n", error.c_str());
    return false;
  }
  std::vector<uint8_t> source(bytes, 0x5a), target(bytes);
  line("memcpy of one frame", perSecond([&] {
         std::memcpy(target.data(), source.data(), bytes);
         source[target[0] % bytes] ^= 1;
         return true;
       }));
  line("XShm capture alone", perSecond([&] { return capturer.capture(region, {}, frame, error); }));

  platform::Image desktop(width, height);
  paintDesktop(desktop, 1);
  platform::TileEncoder encoder;
  size_t jpegBytes = 0;
  line("diff + JPEG, every tile", perSecond([&] {
         encoder.reset();
         auto tiles = encoder.encode(desktop);
         jpegBytes = 0;
         for (const auto& tile : tiles)
           jpegBytes += tile.jpegData.size();
         return !tiles.empty();
       }));
  std::printf("  (%zu KB of JPEG for a full frame)\n", jpegBytes / 1024);
  unsigned n = 0;
  line("diff + JPEG, 8 tiles changed", perSecond([&] {
         touchTiles(desktop, 256, 8, ++n);
         return !encoder.encode(desktop).empty();
       }));
  line("diff alone, nothing changed", perSecond([&] { return encoder.encode(desktop).empty(); }));
  line("capture + diff + JPEG, every tile", perSecond([&] {
         if (!capturer.capture(region, {}, frame, error))
           return false;
         std::memcpy(frame.rgba.data(), desktop.rgba.data(), bytes);  // the content the encoder sees
         encoder.reset();
         return !encoder.encode(frame).empty();
       }));
  line("capture + diff + JPEG, 8 tiles changed", perSecond([&] {
         if (!capturer.capture(region, {}, frame, error))
           return false;
         touchTiles(desktop, 256, 8, ++n);
         std::memcpy(frame.rgba.data(), desktop.rgba.data(), bytes);
         return !encoder.encode(frame).empty();
       }));
  return true;
}

}  // namespace

int main() {
  pid_t xvfb = startXvfb();
  if (xvfb < 0) {
    std::fprintf(stderr, "tiles_bench: Xvfb could not be started\n");
    return 1;
  }
  int status = 0;
  {
    auto capturer = platform::makeX11ScreenCapturer();
    std::printf("tiles_bench on %s (run time %lld s per figure)\n", std::getenv("DISPLAY"),
                static_cast<long long>(kRunTime.count()));
    if (!run(*capturer, 1920, 1080) || !run(*capturer, 3840, 2160))
      status = 1;
  }
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  return status;
}
