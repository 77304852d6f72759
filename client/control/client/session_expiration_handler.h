#pragma once

namespace orvanta {

// Told by the client loop when the back end says a code no longer leads to a session, so that an edition can
// forget what it kept to resume that session (the installer edition's relaunch file). Called on the client
// loop's thread; must not block for long.
class SessionExpirationHandler {
 public:
  virtual ~SessionExpirationHandler() = default;
  virtual void handleSessionExpiration() = 0;
};

}  // namespace orvanta
