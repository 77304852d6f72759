#include "platform/x11/desktop_session.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The X server decides, not the environment: a client whose environment came from a Wayland session but that
// talks to a full X server (a nested or virtual one) sees that server's whole screen, and an XWayland shows
// only its own windows even to a client started without the session's environment (by a service).
TEST(DesktopSessionTest, OnlyAnXWaylandServerHidesTheScreen) {
  struct Case {
    DesktopSessionFacts facts;
    bool reachable;
  };
  const Case cases[] = {
      {{.sessionType = "x11", .waylandDisplay = false, .xwayland = false}, true},
      {{.sessionType = "", .waylandDisplay = false, .xwayland = false}, true},
      {{.sessionType = "wayland", .waylandDisplay = true, .xwayland = false}, true},
      {{.sessionType = "wayland", .waylandDisplay = true, .xwayland = true}, false},
      {{.sessionType = "", .waylandDisplay = false, .xwayland = true}, false},
      {{.sessionType = "x11", .waylandDisplay = false, .xwayland = true}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(screenReachableThroughX(c.facts), c.reachable) << describe(c.facts);
}

TEST(DesktopSessionTest, TheLogLineNamesEveryFact) {
  EXPECT_EQ(describe({.sessionType = "wayland", .waylandDisplay = true, .xwayland = true}),
            "session type wayland, WAYLAND_DISPLAY set, X server XWayland");
  EXPECT_EQ(describe({}), "session type unset, WAYLAND_DISPLAY unset, X server not XWayland");
}

}  // namespace
}  // namespace platform
