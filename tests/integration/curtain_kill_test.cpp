// The person at the computer is never locked out: when the client dies with the privacy curtain on (killed,
// with no chance to let go of anything), the X server drops the curtain's grab and windows, and the local
// keyboard and mouse (a second master device) reach the desktop again.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/integration/screen_loops_fixture.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/keysym.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

bool curtainWindowsListed() {
  const auto listed = test::runCommand({"xwininfo", "-root", "-children"});
  return listed.output.find(PrivacyCurtainRasterWindow::accessibleLabel().toStdString()) != std::string::npos;
}

class CurtainKillTest : public test::ScreenLoopsTest {};

TEST_F(CurtainKillTest, KillingTheClientWithTheCurtainOnLeavesTheLocalDevicesUsable) {
  test::TestWindow target;
  ASSERT_TRUE(target.ok());
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  test::ChildProcess client;
  ASSERT_TRUE(client.start({ORVANTA_CURTAIN_CLIENT_HELPER}));
  ASSERT_EQ(client.readLine(30s), std::optional<std::string>("shown"));
  EXPECT_TRUE(curtainWindowsListed());

  target.take();
  local.click(200, 200);
  local.key(XK_a);
  local.sync();
  EXPECT_TRUE(test::describe(target.takeAtLeast(1, 1000ms)).empty()) << "the curtain holds the local devices";

  ASSERT_EQ(kill(client.pid(), SIGKILL), 0);
  EXPECT_EQ(client.waitExit(10s), std::optional<int>(-1));

  // The server lets go as it notices the closed connection: the local devices work again.
  std::vector<std::string> seen;
  ASSERT_TRUE(test::eventually([&] {
    local.click(20, 30);
    local.sync();
    for (const auto& line : test::describe(target.takeAtLeast(2, 200ms)))
      seen.push_back(line);
    return !seen.empty();
  })) << "the local mouse stays shut out";
  EXPECT_EQ(seen.front(), "button 1 down 20,30");
  target.take();
  local.key(XK_b);
  local.click(300, 300);
  local.sync();
  EXPECT_EQ(
      test::describe(target.takeAtLeast(4, 3s)),
      (std::vector<std::string>{"press b", "release b", "button 1 down 300,300", "button 1 up 300,300"}));
  EXPECT_FALSE(curtainWindowsListed());
}

}  // namespace
}  // namespace orvanta
