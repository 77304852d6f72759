#include "client/framework/loop/controller_kind.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(ControllerKindTest, EveryKindHasItsDisplayName) {
  struct Case {
    ControllerKind kind;
    int value;
    const char* name;
  };
  const Case cases[] = {
      {ControllerKind::unknown, 0, "Unknown Controller"},
      {ControllerKind::app, 1, "App Controller"},
      {ControllerKind::client, 2, "Client Controller"},
      {ControllerKind::session, 3, "Session Controller"},
      {ControllerKind::transport, 4, "Transport Controller"},
      {ControllerKind::state, 5, "State Controller"},
      {ControllerKind::streaming, 6, "Streaming Controller"},
      {ControllerKind::remoteControl, 7, "Remote Control"},
      {ControllerKind::laserPointer, 8, "Laser Pointer"},
      {ControllerKind::whiteboard, 9, "Whiteboard"},
      {ControllerKind::chat, 10, "Chat Controller"},
      {ControllerKind::chatInfo, 11, "Chat Info Controller"},
      {ControllerKind::fileTransfer, 12, "FileTransfer Controller"},
      {ControllerKind::notifications, 13, "Notifications Controller"},
      {ControllerKind::enhancedLogging, 14, "Enhanced Logging"},
      {ControllerKind::metrics, 15, "Metrics Controller"},
      {ControllerKind::aiAgent, 16, "AI Agent Controller"},
      {ControllerKind::tarselClient, 17, "TarselClient Controller"},
      {ControllerKind::tarselNotification, 18, "TarselNotification Controller"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.kind), c.value) << c.name;
    EXPECT_EQ(displayName(c.kind), c.name);
  }
}

}  // namespace
}  // namespace orvanta
