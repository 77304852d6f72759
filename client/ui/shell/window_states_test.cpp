#include "client/ui/shell/window_states.h"

#include <gtest/gtest.h>

#include <set>

namespace orvanta {
namespace {

using Kind = ClientModel::ClientState::Kind;

// Every client state, with what the windows make of it: the larger, resizable main window of a running
// session, and the end of the separate file-transfer window.
TEST(WindowStatesTest, OnlyARunningSessionEnlargesTheMainWindowAndOnlyItsEndClosesTheFileTransferWindow) {
  struct Case {
    Kind kind;
    bool connected;
    bool endsFileTransfer;
  };
  const Case cases[] = {
      {Kind::initial, false, false},           {Kind::prompting, false, false},
      {Kind::discovering, false, false},       {Kind::authorizing, false, false},
      {Kind::validatingDevice, false, false},  {Kind::permissionsAllowed, false, false},
      {Kind::permissionsDenied, false, false}, {Kind::connecting, false, false},
      {Kind::connected, true, false},          {Kind::confirmEndSession, true, false},
      {Kind::disconnecting, false, true},      {Kind::leaving, false, false},
      {Kind::disconnected, false, true},       {Kind::autoclosing, false, true},
      {Kind::sessionEnded, false, true},       {Kind::closed, false, false},
      {Kind::offline, false, false},
  };
  std::set<ClientStateCase> seen;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const ClientStateCase state = clientStateCase(c.kind);
    EXPECT_EQ(isSessionConnected(state), c.connected);
    EXPECT_EQ(endsFileTransferWindow(state), c.endsFileTransfer);
    EXPECT_TRUE(seen.insert(state).second) << "two client states read as one";
  }
}

TEST(WindowStatesTest, OnlyTheFileTransferViewModeShowsTheFileTransferAlone) {
  EXPECT_FALSE(showsOnlyFileTransfer(std::nullopt));
  SessionModel session;
  EXPECT_FALSE(showsOnlyFileTransfer(session));
  session.windowViewMode = SessionWindowViewMode::onlyFileTrasfer;
  EXPECT_TRUE(showsOnlyFileTransfer(session));
}

}  // namespace
}  // namespace orvanta
