#include <gtest/gtest.h>

#include <chrono>

#include "client/commandagent/command_files.h"
#include "platform/terminal/terminal_host.h"
#include "tests/integration/commands_test_support.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// What xwininfo says of a window: its map state ("IsViewable", "IsUnMapped") or "gone".
std::string mapState(std::int64_t windowID) {
  auto result = test::runCommand({"xwininfo", "-id", std::to_string(windowID)}, 10s);
  if (!result.exited || result.status != 0)
    return "gone";
  auto at = result.output.find("Map State: ");
  if (at == std::string::npos)
    return "unknown";
  auto end = result.output.find('\n', at);
  return result.output.substr(at + 11, end - at - 11);
}

std::string windowName(std::int64_t windowID) {
  auto result = test::runCommand({"xwininfo", "-id", std::to_string(windowID)}, 10s);
  auto at = result.output.find('"');
  auto end = result.output.find('"', at + 1);
  return at == std::string::npos || end == std::string::npos ? ""
                                                             : result.output.substr(at + 1, end - at - 1);
}

class XtermTerminalHostTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new test::XvfbServer();
    std::string error;
    if (!server_->start(error))
      setupError_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    server_->stop();
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (setupError_ != nullptr)
      GTEST_FAIL() << *setupError_;
    std::string error;
    folder_ = command_files::makePrivateFolder("orvanta-xterm-test-", error).value_or("/nonexistent");
    ASSERT_TRUE(command_files::writeAtomically(
        folder_ / "run.sh", "#!/bin/bash\npwd > here\nexec sleep 106.4711\n", 0700, error));
  }
  void TearDown() override { command_files::removeFolder(folder_); }

  static test::XvfbServer* server_;
  static std::string* setupError_;
  std::filesystem::path folder_;
};

test::XvfbServer* XtermTerminalHostTest::server_ = nullptr;
std::string* XtermTerminalHostTest::setupError_ = nullptr;

TEST_F(XtermTerminalHostTest, OpensAWindowThatShowsHidesAndCloses) {
  auto host = platform::makeXtermTerminalHost();
  auto opened = host->open(folder_, "run.sh", "AI Agent: Admin Password");
  ASSERT_TRUE(opened) << opened.error().message;
  const auto id = *opened;
  EXPECT_TRUE(test::eventually([&] {
    return command_files::readSmallFile(folder_ / "here").value_or("") == folder_.string() + "\n";
  }));
  EXPECT_TRUE(test::eventually([&] { return mapState(id) == "IsViewable"; }));
  EXPECT_EQ(windowName(id), "AI Agent: Admin Password");
  EXPECT_TRUE(host->exists(id));

  EXPECT_TRUE(host->hide(id));
  EXPECT_TRUE(test::eventually([&] { return mapState(id) == "IsUnMapped"; }));
  EXPECT_TRUE(host->show(id));
  EXPECT_TRUE(test::eventually([&] { return mapState(id) == "IsViewable"; }));

  EXPECT_TRUE(host->close(id));
  EXPECT_TRUE(test::eventually([&] { return mapState(id) == "gone"; }));
  EXPECT_FALSE(host->exists(id));
  EXPECT_TRUE(test::eventually([] {
    return test::liveProcessesWithCommandLine({"sleep", "106.4711"}).empty();
  }));
}

TEST_F(XtermTerminalHostTest, ClosesByTitleAndReportsMissingWindows) {
  auto host = platform::makeXtermTerminalHost();
  auto opened = host->open(folder_, "run.sh", "Close Me By Title");
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_FALSE(host->closeByTitle("No Such Window"));
  EXPECT_TRUE(host->closeByTitle("Close Me By Title"));
  EXPECT_TRUE(test::eventually([&] { return !host->exists(*opened); }));
  EXPECT_FALSE(host->show(*opened));
  EXPECT_FALSE(host->hide(*opened));
  EXPECT_FALSE(host->close(*opened));

  auto missing = host->open(folder_, "no-such-script.sh", "x");
  // The launcher reports the window before the script is looked for; the window then ends by itself.
  if (missing) {
    EXPECT_TRUE(test::eventually([&] { return !host->exists(*missing); }));
  }
}

}  // namespace
}  // namespace orvanta
