#include "client/ui/foundation/file_transfer_window_controller.h"

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/framework/observe/published.h"
#include "client/ui/foundation/fake_window_host.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

class FileTransferWindowControllerTest : public testing::Test {
 protected:
  std::vector<std::string> takeJournal() { return std::exchange(windows_.journal(), {}); }

  FakeWindowSystem windows_;
  ManualMainQueue queue_;
  WindowUtility utility_{{windows_, queue_, [] { return std::optional<std::string>("Orvanta"); }, nullptr}};
  FakeWindowHost host_{windows_};
  std::shared_ptr<FileTransferWindowController> controller_ =
      FileTransferWindowController::create({utility_, host_, "Downloads"});
};

TEST_F(FileTransferWindowControllerTest, OpensOnceFixedAndNeverAsTheMainWindow) {
  test::LogCapture capture;
  controller_->open();
  ASSERT_TRUE(controller_->window());
  const WindowId window = *controller_->window();
  EXPECT_EQ(host_.blueprints.at(window).styleMask, WindowSystem::kStyleTitled | WindowSystem::kStyleClosable);
  EXPECT_EQ(windows_.frame(window).width, 480);
  EXPECT_EQ(windows_.frame(window).height, 360);
  EXPECT_FALSE(utility_.mainWindow());
  EXPECT_TRUE(
      capture.waitFor("FileTransferWindowController", "Created file transfer window at size (480, 360)"));
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"create 1 Downloads"}));  // on screen on the next turn
  queue_.runPending();
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"activate", "front 1"}));

  controller_->open();  // already open: only raised
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"activate", "front 1"}));
  EXPECT_EQ(controller_->window(), window);
}

TEST_F(FileTransferWindowControllerTest, InTheBackgroundTheWindowComesForwardWithoutActivatingTheProgram) {
  windows_.setActivationPolicy(ActivationPolicy::kAccessory);
  takeJournal();
  controller_->open();
  queue_.runPending();
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"create 1 Downloads", "front 1"}));
}

TEST_F(FileTransferWindowControllerTest, ClosesWhenTheSessionEnds) {
  struct Case {
    ClientStateCase state;
    bool closes;
  };
  for (const Case& item : std::vector<Case>{
           {ClientStateCase::autoclosing, true},
           {ClientStateCase::sessionEnded, true},
           {ClientStateCase::disconnecting, true},
           {ClientStateCase::disconnected, true},
           {ClientStateCase::leaving, false},
           {ClientStateCase::closed, false},
           {ClientStateCase::connected, false},
           {ClientStateCase::offline, false},
       }) {
    SCOPED_TRACE(static_cast<int>(item.state));
    controller_->open();
    queue_.runPending();
    controller_->handleClientState(item.state);
    EXPECT_EQ(!controller_->window().has_value(), item.closes);
    controller_->close();
  }
  takeJournal();
  controller_->handleClientState(ClientStateCase::disconnected);  // no window: nothing happens
  EXPECT_TRUE(takeJournal().empty());
}

TEST_F(FileTransferWindowControllerTest, ClosedByTheUserThenOpenedAgainBuildsANewWindow) {
  Published<ClientStateCase> states(ClientStateCase::connected);
  controller_->follow(states.publisher());
  controller_->open();
  queue_.runPending();
  const WindowId first = *controller_->window();
  EXPECT_TRUE(host_.pressClose(first));
  EXPECT_FALSE(controller_->window());
  EXPECT_FALSE(windows_.exists(first));

  controller_->open();
  queue_.runPending();
  ASSERT_TRUE(controller_->window());
  EXPECT_NE(*controller_->window(), first);

  states.set(ClientStateCase::disconnected);  // from the loop, applied on the main queue
  EXPECT_TRUE(controller_->window());
  queue_.runPending();
  EXPECT_FALSE(controller_->window());
}

}  // namespace
}  // namespace orvanta
