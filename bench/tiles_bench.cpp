// Prints how fast the media stand-in turns the screen into JPEG tiles: XShm capture, the per-tile comparison
// with the previous frame and the TurboJPEG encoding, at 1920x1080 and 3840x2160, once with every tile changed
// (a first frame, a screen switch) and once with a few tiles changed (typing, a moving cursor). Each figure is
// set against the frame budgets of 15 and 30 frames per second, beside memcpy of one frame and the capture
// alone; and the JPEG library alone (libjpeg-turbo, the tiles of the same picture on as many threads with a
// compressor and an output buffer each, nothing else), with the ratio of the encoder's figures to it. The
// capture + diff + JPEG of every tile is measured twice: one step after the other on one thread, and through
// the media stand-in's own screen track, which reads the next frame while the last one is compressed. Uses a
// private Xvfb of 3840x2160x24 (the screen's content does not matter for the capture cost; the encoder gets a
// synthetic desktop-like picture, since an empty Xvfb screen compresses unrealistically well).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/media_stand_in.h"
#include "platform/media/tile_encoder.h"
#include "platform/x11/fake_display_list.h"
#include "platform/x11/screen_capturer.h"

extern char** environ;

namespace {

constexpr auto kRunTime = std::chrono::seconds(2);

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

// As perSecond, timing only `work`: `prepare` (drawing on the X screen) runs before each, off the clock.
template <typename Prepare, typename Work>
double perSecondOf(Prepare&& prepare, Work&& work) {
  auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> timed{0};
  long count = 0;
  do {
    if (!prepare())
      return -1;
    auto began = std::chrono::steady_clock::now();
    if (!work())
      return -1;
    timed += std::chrono::steady_clock::now() - began;
    ++count;
  } while (std::chrono::steady_clock::now() - start < kRunTime);
  return static_cast<double>(count) / timed.count();
}

// Middle of `values`.
double middle(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Middle of `runs` measurements.
template <typename Measure>
double median(int runs, Measure&& measure) {
  std::vector<double> values;
  for (int i = 0; i < runs; ++i)
    values.push_back(measure());
  return middle(std::move(values));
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

void line(const char* what, double rate) {
  const double ms = rate > 0 ? 1000.0 / rate : 0;
  std::printf("  %-48s %8.1f /s  %7.2f ms  1/15 s: %-4s 1/30 s: %s\n", what, rate, ms,
              ms <= 1000.0 / 15 ? "ok" : "OVER", ms <= 1000.0 / 30 ? "ok" : "OVER");
}

// Draws on the X screen the bench captures: a whole picture, or a small mark in a few tiles.
class DrawnScreen {
 public:
  DrawnScreen() : display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr)
      gc_ = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
  }
  ~DrawnScreen() {
    if (display_ != nullptr) {
      XFreeGC(display_, gc_);
      XCloseDisplay(display_);
    }
  }
  bool ready() const { return display_ != nullptr; }

  void put(const platform::Image& image) {
    const int band = 64;
    std::vector<uint8_t> bgrx(static_cast<size_t>(image.width) * band * 4);
    for (int top = 0; top < image.height; top += band) {
      const int rows = std::min(band, image.height - top);
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < image.width; ++x) {
          const uint8_t* p = image.pixel(x, top + y);
          uint8_t* q = &bgrx[(static_cast<size_t>(y) * image.width + x) * 4];
          q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = 0;
        }
      }
      XImage* ximage = XCreateImage(display_, DefaultVisual(display_, DefaultScreen(display_)), 24, ZPixmap,
                                    0, reinterpret_cast<char*>(bgrx.data()), image.width, rows, 32, 0);
      XPutImage(display_, DefaultRootWindow(display_), gc_, ximage, 0, 0, 0, top, image.width, rows);
      ximage->data = nullptr;
      XDestroyImage(ximage);
    }
    XSync(display_, False);
  }

  // Changes `count` tiles spread over a width x height frame (a small square in each).
  void touchTiles(int width, int height, int tileSize, int count, unsigned frame) {
    const int columns = (width + tileSize - 1) / tileSize;
    const int rows = (height + tileSize - 1) / tileSize;
    XSetForeground(display_, gc_, (frame % 2) ? 0x203040 : 0xe0d0c0);
    for (int i = 0; i < count; ++i) {
      const int tile = static_cast<int>((static_cast<unsigned>(i) * 7919u + frame * 31u) %
                                        static_cast<unsigned>(columns * rows));
      const int x = (tile % columns) * tileSize + 5;
      const int y = (tile / columns) * tileSize + 5;
      XFillRectangle(display_, DefaultRootWindow(display_), gc_, x, y, 6, 6);
      // One request each, as separate windows draw: Xlib would send neighbouring fills as one request,
      // which the server reports as one change over their bounding box.
      XFlush(display_);
    }
    XSync(display_, False);
  }

 private:
  Display* display_;
  GC gc_ = nullptr;
};

// The yardstick: every 256-pixel tile of a picture through tjCompress2 (4:2:0, quality 80, the fast DCT, as the
// encoder asks for) on the caller's thread and `threads` more, each with its own compressor writing into its
// own buffer of the library's bound; the tiles are handed out one at a time.
class LibraryAlone {
 public:
  explicit LibraryAlone(int threads)
      : bound_(tjBufSize(kTile, kTile, TJSAMP_420)), start_(threads + 1), end_(threads + 1) {
    for (int i = 0; i <= threads; ++i) {
      handles_.push_back(tjInitCompress());
      outputs_.push_back(tjAlloc(static_cast<int>(bound_)));
    }
    for (int i = 1; i <= threads; ++i)
      threads_.emplace_back([this, i] {
        for (;;) {
          start_.arrive_and_wait();
          if (stop_)
            return;
          compressTiles(i);
          end_.arrive_and_wait();
        }
      });
  }
  ~LibraryAlone() {
    stop_ = true;
    start_.arrive_and_wait();
    for (auto& thread : threads_)
      thread.join();
    for (size_t i = 0; i < handles_.size(); ++i) {
      tjFree(outputs_[i]);
      tjDestroy(handles_[i]);
    }
  }

  // Compresses every tile of `picture`; false when one failed.
  bool frame(const platform::Image& picture) {
    picture_ = &picture;
    next_ = 0;
    failed_ = false;
    start_.arrive_and_wait();
    compressTiles(0);
    end_.arrive_and_wait();
    return !failed_;
  }

 private:
  static constexpr int kTile = 256;

  void compressTiles(int participant) {
    const platform::Image& picture = *picture_;
    const int columns = (picture.width + kTile - 1) / kTile;
    const int tiles = columns * ((picture.height + kTile - 1) / kTile);
    for (int tile = next_++; tile < tiles; tile = next_++) {
      const int x = tile % columns * kTile;
      const int y = tile / columns * kTile;
      unsigned char* jpeg = outputs_[static_cast<size_t>(participant)];
      unsigned long size = bound_;
      if (tjCompress2(handles_[static_cast<size_t>(participant)], picture.pixel(x, y),
                      std::min(kTile, picture.width - x), picture.width * 4,
                      std::min(kTile, picture.height - y), TJPF_RGBA, &jpeg, &size, TJSAMP_420, 80,
                      TJFLAG_FASTDCT | TJFLAG_NOREALLOC) != 0)
        failed_ = true;
    }
  }

  const unsigned long bound_;
  std::vector<tjhandle> handles_;
  std::vector<unsigned char*> outputs_;
  std::vector<std::thread> threads_;
  std::barrier<> start_;
  std::barrier<> end_;
  const platform::Image* picture_ = nullptr;
  std::atomic<int> next_{0};
  std::atomic<bool> failed_{false};
  std::atomic<bool> stop_{false};
};

// Times the frames a screen track sends, refusing each so that the next frame gives every tile again.
class FrameClock final : public platform::MediaFrameworkDelegate {
 public:
  bool sendChannelMessage(const std::string&, const std::string&) override { return true; }
  bool sendTiles(std::vector<platform::TileBox>) override {
    std::lock_guard<std::mutex> guard(lock_);
    const auto now = std::chrono::steady_clock::now();
    if (frames_++ == 0)
      first_ = now;
    last_ = now;
    return false;
  }
  void onLogMessage(int, const std::string&) override {}
  void onRtcStateChanged(int) override {}
  void onFailure(int, const std::string& error) override {
    std::fprintf(stderr, "tiles_bench: the track failed: %s\n", error.c_str());
  }

  long frames() {
    std::lock_guard<std::mutex> guard(lock_);
    return frames_;
  }
  // Frames a second from the first frame to the last; -1 with fewer than two.
  double rate() {
    std::lock_guard<std::mutex> guard(lock_);
    const double seconds = std::chrono::duration<double>(last_ - first_).count();
    return frames_ > 1 && seconds > 0 ? static_cast<double>(frames_ - 1) / seconds : -1;
  }

 private:
  std::mutex lock_;
  long frames_ = 0;
  std::chrono::steady_clock::time_point first_;
  std::chrono::steady_clock::time_point last_;
};

// A capturer that reads the whole region every frame, knowing nothing of what changed: the track then does the
// capture work of the one-after-the-other figure, on a still screen.
class WholeFrames final : public platform::ScreenCapturer {
 public:
  explicit WholeFrames(std::unique_ptr<platform::ScreenCapturer> inner) : inner_(std::move(inner)) {}
  orvanta::Expected<void> capture(const platform::Rect& region,
                                  const std::vector<uint32_t>& excludedWindows,
                                  platform::Image& into) override {
    return inner_->capture(region, excludedWindows, into);
  }

 private:
  std::unique_ptr<platform::ScreenCapturer> inner_;
};

// The product's own pipeline: a tiles-mode screen track of the media stand-in on a still screen, read whole
// every frame as fast as it goes, every tile encoded every frame. A track of its own per run, so nothing of
// one run is still at work in the next.
double trackRate(const platform::MediaStandIn::Parts& parts, int width, int height) {
  platform::MediaStandIn framework(parts);
  auto clock = std::make_shared<FrameClock>();
  auto service = framework.createService(platform::MediaConfiguration::defaultConfiguration(), clock);
  auto track = service->createScreenTrack(platform::ScreenTrackOptions::defaultOptions());
  track->switchScreen(1, width, height, 1000);
  track->setStreamingMode(1);
  track->start();
  const auto started = std::chrono::steady_clock::now();
  while (clock->frames() == 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(kRunTime);
  track.reset();
  return clock->rate();
}

constexpr int kRuns = 3;
// The runs of the encoder, the track and the library alone, which take turns.
constexpr int kTurns = 5;

bool run(platform::ScreenCapturer& capturer, DrawnScreen& screen, int width, int height) {
  const platform::Rect region{0, 0, width, height};
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  std::printf(
      "%dx%d (%.1f MB a frame, %d x %d tiles of 256; median of %d runs, of %d for the encoder, the "
      "track and the library alone)\n",
      width, height, bytes / 1e6, (width + 255) / 256, (height + 255) / 256, kRuns, kTurns);
  platform::Image frame;
  if (auto captured = capturer.capture(region, {}, frame); !captured) {
    std::fprintf(stderr, "tiles_bench: capture failed: %s\n", captured.error().message.c_str());
    return false;
  }
  std::vector<uint8_t> source(bytes, 0x5a), target(bytes);
  line("memcpy of one frame", median(kRuns, [&] {
         return perSecond([&] {
           std::memcpy(target.data(), source.data(), bytes);
           source[target[0] % bytes] ^= 1;
           return true;
         });
       }));
  line("XShm capture alone", median(kRuns, [&] {
         return perSecond([&] { return capturer.capture(region, {}, frame).has_value(); });
       }));

  // Two desktops that differ in every tile.
  platform::Image desktop(width, height);
  paintDesktop(desktop, 1);
  platform::Image other = desktop;
  for (size_t i = 0; i < other.rgba.size(); i += 4)
    other.rgba[i + 2] ^= 0x10;

  platform::TileEncoder encoder;
  std::printf("  (%d encoding threads beside the caller)\n", platform::TileEncoder::defaultThreads());
  size_t jpegBytes = 0;
  // The encoder, the track and the library alone take turns: load on a shared machine hits all alike, and a
  // ratio to the library is the middle of the ratios of each turn, measured a few seconds apart.
  std::vector<double> encodedRuns;
  std::vector<double> libraryRuns;
  std::vector<double> trackRuns;
  {
    const platform::MediaStandIn::Parts parts{
        std::make_shared<WholeFrames>(platform::makeX11ScreenCapturer()),
        std::make_shared<platform::FakeDisplayList>(std::vector<platform::DisplayInfo>{
            platform::FakeDisplayList::display(1, platform::Rect{0, 0, width, height}, true)}),
        nullptr, 256};
    // The screen shows the picture the encoder gets.
    screen.put(desktop);
    LibraryAlone alone(platform::TileEncoder::defaultThreads());
    for (int r = 0; r < kTurns; ++r) {
      trackRuns.push_back(trackRate(parts, width, height));
      encodedRuns.push_back(perSecond([&] {
        encoder.reset();
        auto tiles = encoder.encode(desktop);
        jpegBytes = 0;
        for (const auto& tile : tiles)
          jpegBytes += tile.jpegData.size();
        return !tiles.empty();
      }));
      libraryRuns.push_back(perSecond([&] { return alone.frame(desktop); }));
    }
  }
  auto ratioToLibrary = [&](const std::vector<double>& runs) {
    std::vector<double> ratios;
    for (size_t i = 0; i < runs.size(); ++i)
      ratios.push_back(libraryRuns[i] > 0 ? runs[i] / libraryRuns[i] : 0);
    return middle(ratios);
  };
  const double encodedRatio = ratioToLibrary(encodedRuns);
  const double trackRatio = ratioToLibrary(trackRuns);
  const double encoded = middle(encodedRuns);
  const double library = middle(libraryRuns);
  const double tracked = middle(trackRuns);
  line("diff + JPEG, every tile", encoded);
  std::printf("  (%zu KB of JPEG for a full frame)\n", jpegBytes / 1024);
  line("libjpeg-turbo alone, every tile, same threads", library);
  line("diff alone, nothing changed",
       median(kRuns, [&] { return perSecond([&] { return encoder.encode(desktop).empty(); }); }));

  // From here the pictures are on the X screen and each frame is read from it.
  unsigned n = 0;
  const double full = median(kRuns, [&] {
    return perSecondOf(
        [&] {
          screen.put(++n % 2 ? other : desktop);
          return true;
        },
        [&] { return capturer.capture(region, {}, frame).has_value() && !encoder.encode(frame).empty(); });
  });
  line("capture, then diff + JPEG, every tile", full);
  line("capture + diff + JPEG, every tile, the track", tracked);
  screen.put(desktop);
  // 8 tiles drawn on the screen, then read and encoded by `reader`; gives the rate and counts the frames that
  // came with a list of changes.
  auto eightTiles = [&](platform::ScreenCapturer& reader, platform::Image& into, long& listed, long& frames) {
    std::optional<std::vector<platform::Rect>> changed;
    return median(kRuns, [&] {
      return perSecondOf(
          [&] {
            screen.touchTiles(width, height, 256, 8, ++n);
            return true;
          },
          [&] {
            if (!reader.captureChanges(region, {}, into, changed))
              return false;
            ++frames;
            listed += changed.has_value();
            return !(changed ? encoder.encode(into, *changed) : encoder.encode(into)).empty();
          });
    });
  };
  // The path on a server without damage notices: the whole frame read and compared on the way in.
  auto comparing = platform::makeX11ScreenCapturer(platform::ChangeTracking::comparison);
  platform::Image compareFrame;
  long listed = 0;
  long frames = 0;
  const double compared = eightTiles(*comparing, compareFrame, listed, frames);
  line("capture + diff + JPEG, 8 tiles (comparison)", compared);
  std::printf("  (%ld of %ld frames compared on the way in)\n", listed, frames);
  listed = frames = 0;
  const double damaged = eightTiles(capturer, frame, listed, frames);
  line("capture + diff + JPEG, 8 tiles (XDamage)", damaged);
  std::printf("  (%ld of %ld frames read only the damaged parts)\n", listed, frames);
  std::printf("  ratio every tile (the track) / 30 a second    %.2f (target 1.0 or more)\n", tracked / 30);
  std::printf("  ratio diff + JPEG / library alone             %.2f\n", encodedRatio);
  std::printf("  ratio capture, then diff + JPEG / library     %.2f\n", library > 0 ? full / library : 0);
  std::printf("  ratio capture + diff + JPEG (the track) / library alone   %.2f (target 0.9 or more)\n",
              trackRatio);
  std::printf("  ratio 8 tiles / every tile, comparison        %.2f (target 4.0 or more)\n", compared / full);
  std::printf("  ratio 8 tiles / every tile, XDamage           %.2f (target 4.0 or more)\n", damaged / full);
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
    DrawnScreen screen;
    std::printf("tiles_bench on %s (run time %lld s per figure)\n", std::getenv("DISPLAY"),
                static_cast<long long>(kRunTime.count()));
    if (!screen.ready() || !run(*capturer, screen, 1920, 1080) || !run(*capturer, screen, 3840, 2160))
      status = 1;
  }
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  return status;
}
