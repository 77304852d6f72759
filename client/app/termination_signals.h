#pragma once

#include <functional>

class QObject;

namespace orvanta {

// SIGTERM, SIGINT and SIGHUP end the client through its orderly termination on the main thread. The handler only
// writes one byte to a pipe; the main thread's event loop reads it.
struct TerminationSignals final {
  // Installs the handlers; signals that arrive before `watch` wait in the pipe. Call once, early.
  static bool install();
  // Calls `onSignal` on the thread of `parent` (the application object) for every signal received.
  static void watch(QObject* parent, std::function<void(int signal)> onSignal);
};

}  // namespace orvanta
