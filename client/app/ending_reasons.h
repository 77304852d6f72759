#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// Whatever ends the client says why in its log. The orderly ways (the Quit command, a loop's termination
// request, a signal, the last window) name their reason as they leave the event loop; the ways around the
// orderly termination (a library that calls exit(), an exception nobody caught, a fatal message of the
// toolkit) are caught here, logged and written out before the process goes.
struct EndingReasons final {
  // The toolkit's warnings and worse reach the log as well (component "Qt"; standard error still gets
  // them), exit() outside the orderly termination and std::terminate are logged. Call once, after the log's
  // outputs are attached.
  static void install();

  // Logs `reason` and leaves the main event loop for the orderly termination. Main thread.
  static void leaveEventLoop(std::string_view reason);

  // Whether the event loop was left through leaveEventLoop: when it was not, the toolkit ended it by itself.
  static bool eventLoopLeftOnRequest();

  // The short name of a termination signal ("SIGTERM"), or its number.
  static std::string signalName(int number);

  // Hands every line logged so far to the outputs and waits until the log file holds them.
  static void writeOutLog();
};

}  // namespace orvanta
