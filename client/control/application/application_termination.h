#pragma once

#include <functional>
#include <string_view>

namespace orvanta {

// The one way for a loop to end the client. The application's entry point installs its termination sequence as
// the handler; loops only request. Safe to call from any thread; the handler runs on the requesting thread.
class ApplicationTermination final {
 public:
  ApplicationTermination() = delete;

  // Replaces the handler; an empty function clears it.
  static void setHandler(std::function<void()> handler);

  // Logs `reason` (what the requester saw that ends the client), then runs the handler. Without one, the
  // request is logged as an error and nothing else happens.
  static void request(std::string_view reason);
};

}  // namespace orvanta
