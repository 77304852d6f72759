#pragma once

#include <chrono>
#include <functional>

#include "base/executor.h"

typedef struct _GMainLoop GMainLoop;

namespace kestrix {

// The recorder's main loop: GLib's default main context (the accessibility layer delivers its events there),
// run on the thread that calls `run`.
class GlibMainLoop final {
 public:
  GlibMainLoop();
  ~GlibMainLoop();
  GlibMainLoop(const GlibMainLoop&) = delete;
  GlibMainLoop& operator=(const GlibMainLoop&) = delete;

  // Runs the task on the loop's thread, from any thread; tasks run in submission order.
  orvanta::Executor executor() const;
  // Runs `check` on the loop's thread every `interval` while it answers true.
  void every(std::chrono::seconds interval, std::function<bool()> check);
  void run();
  void quit();

 private:
  GMainLoop* loop_;
};

}  // namespace kestrix
