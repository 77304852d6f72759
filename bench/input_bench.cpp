// Prints, on $DISPLAY when it opens (otherwise a private Xvfb):
//   - an empty X round trip (XSync), the floor for anything that waits for the server;
//   - the time from an injected motion event (XTest plus XSync) until a window of another connection has read
//     it;
//   - the input monitor's cost per motion event: injecting a batch of motions until the monitor has handed on
//     all of them, per event, beside the same batch with no monitor running.
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/input/input_injector.h"
#include "platform/input/input_monitor.h"
#include "tests/integration/x11_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

void report(const char* what, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  double sum = 0;
  for (double s : samples)
    sum += s;
  std::printf("%-44s mean %8.1f us   p50 %8.1f us   p99 %8.1f us   (%zu samples)\n", what,
              sum / samples.size(), samples[samples.size() / 2], samples[samples.size() * 99 / 100],
              samples.size());
}

}  // namespace

int main() {
  orvanta::test::XvfbServer server;
  Display* probe = XOpenDisplay(nullptr);
  if (probe == nullptr) {
    std::string error;
    if (!server.start(error)) {
      std::fprintf(stderr, "no X server: %s\n", error.c_str());
      return 1;
    }
  } else {
    XCloseDisplay(probe);
  }

  constexpr int kSamples = 2000;
  Display* window = XOpenDisplay(nullptr);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PointerMotionMask | ExposureMask;
  Window target = XCreateWindow(window, DefaultRootWindow(window), 0, 0, 800, 600, 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(window, target);
  XEvent event;
  XWindowEvent(window, target, ExposureMask, &event);

  std::vector<double> roundTrips;
  for (int i = 0; i < kSamples; ++i) {
    auto start = Clock::now();
    XSync(window, False);
    roundTrips.push_back(micros(Clock::now() - start));
  }
  report("empty round trip (XSync)", roundTrips);

  auto injector = platform::makeX11InputInjector();
  std::vector<double> deliveries;
  for (int i = 0; i < kSamples; ++i) {
    auto start = Clock::now();
    injector->moveTo(100 + i % 200, 100 + i % 100);
    do {
      XNextEvent(window, &event);
    } while (event.type != MotionNotify);
    deliveries.push_back(micros(Clock::now() - start));
  }
  report("XTest motion + XSync until the window has it", deliveries);
  XDestroyWindow(window, target);
  XCloseDisplay(window);

  constexpr int kBatch = 5000;
  auto batch = [&](std::atomic<int>* seen) {
    auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i)
      injector->moveTo(i % 2 == 0 ? 300 : 301, 300);
    if (seen != nullptr)
      while (seen->load() < kBatch)
        std::this_thread::yield();
    return micros(Clock::now() - start) / kBatch;
  };
  double bare = batch(nullptr);
  std::atomic<int> seen{0};
  auto monitor = platform::makeX11InputMonitor();
  monitor->start([&](const platform::InputEvent& e) {
    if (e.kind == platform::InputEvent::Kind::motion)
      ++seen;
  });
  monitor->sync();
  double watched = batch(&seen);
  monitor->stop();
  injector.reset();
  std::printf("%-44s %8.1f us per event without a monitor, %8.1f us with one (+%.1f us)\n",
              "injected motion, monitor handing each on", bare, watched, watched - bare);
  server.stop();
  return 0;
}
