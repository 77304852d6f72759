#include "client/ui/foundation/main_window_controller.h"

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/framework/observe/published.h"
#include "client/ui/foundation/fake_window_host.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using UIState = ApplicationModel::UIState;

class MainWindowControllerTest : public testing::Test {
 protected:
  std::shared_ptr<MainWindowController> make(bool manual) {
    return MainWindowController::create({
        .utility = utility_,
        .sizer = sizer_,
        .host = host_,
        .usesManualMainWindow = manual,
        .clientState = [this] { return clientState_; },
        .onlyFileTransfer = [this] { return onlyFileTransfer_; },
        .mainWindowShouldClose = [this](WindowId) { return mayClose_; },
        .didPresent =
            [this](WindowId window) {
              presented_.push_back({clock_, window});
            },
    });
  }

  void advance(std::chrono::milliseconds step) {
    clock_ += step;
    queue_.advance(step);
  }

  std::vector<std::string> takeJournal() { return std::exchange(windows_.journal(), {}); }

  FakeWindowSystem windows_;
  ManualMainQueue queue_;
  WindowUtility utility_{{windows_, queue_, [] { return std::optional<std::string>("Orvanta"); }, nullptr}};
  WindowSizer sizer_{utility_};
  FakeWindowHost host_{windows_};
  std::optional<ClientStateCase> clientState_ = ClientStateCase::initial;
  bool onlyFileTransfer_ = false;
  bool mayClose_ = true;
  std::chrono::milliseconds clock_{0};
  std::vector<std::pair<std::chrono::milliseconds, WindowId>> presented_;
};

TEST_F(MainWindowControllerTest, ManualWindowIsBuiltThenShownHalfASecondLaterAndPresentedTwice) {
  test::LogCapture capture;
  auto controller = make(true);
  controller->applyUIState(UIState::visibile);

  ASSERT_TRUE(controller->mainWindow());
  const WindowId window = *controller->mainWindow();
  EXPECT_EQ(utility_.mainWindow(), window);  // titled with the application name
  EXPECT_EQ(host_.blueprints.at(window).styleMask, 0x8007u);
  EXPECT_TRUE(host_.blueprints.at(window).brandBackground);
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"policy regular", "create 1 Orvanta", "frame 1"}));
  EXPECT_TRUE(capture.waitFor("MainWindowController", "Created manual main window at size (400, 300)"));

  advance(499ms);
  EXPECT_TRUE(takeJournal().empty());
  advance(1ms);
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"frame 1", "front 1", "activate"}));
  advance(100ms);
  EXPECT_EQ(presented_,
            (std::vector<std::pair<std::chrono::milliseconds, WindowId>>{{500ms, window}, {600ms, window}}));
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"frame 1"}));  // resized again, not raised
}

TEST_F(MainWindowControllerTest, ManualWindowSizePerClientState) {
  struct Case {
    const char* name;
    std::optional<ClientStateCase> state;
    bool onlyFileTransfer;
    SizeF size;
    bool resizable;
  };
  for (const Case& item : std::vector<Case>{
           {"connected", ClientStateCase::connected, false, {600, 450}, true},
           {"confirming the end", ClientStateCase::confirmEndSession, false, {600, 450}, true},
           {"file transfer only while connected", ClientStateCase::connected, true, {400, 300}, true},
           {"prompting", ClientStateCase::prompting, false, {400, 300}, false},
           {"disconnected", ClientStateCase::disconnected, false, {400, 300}, false},
           {"no client model", std::nullopt, false, {400, 300}, false},
       }) {
    SCOPED_TRACE(item.name);
    clientState_ = item.state;
    onlyFileTransfer_ = item.onlyFileTransfer;
    auto controller = make(true);
    controller->applyUIState(UIState::visibile);
    const WindowId window = *controller->mainWindow();
    const RectF frame = windows_.frame(window);
    EXPECT_EQ(frame.width, item.size.width);
    EXPECT_EQ(frame.height, item.size.height);
    EXPECT_EQ(host_.minSizes.at(window).width, item.size.width);
    EXPECT_EQ((windows_.styleMask(window) & WindowSystem::kStyleResizable) != 0, item.resizable);
    controller->applyUIState(UIState::hidden);
  }
}

TEST_F(MainWindowControllerTest, ManualModeStateChanges) {
  auto controller = make(true);
  controller->applyUIState(UIState::visibile);
  advance(600ms);
  takeJournal();

  // The same state again only activates, and raises the main window 0.1 s later; no second window.
  controller->applyUIState(UIState::visibile);
  advance(100ms);
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"activate", "front 1"}));

  controller->applyUIState(UIState::hidden);
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"destroy 1", "remove 1", "policy accessory"}));
  EXPECT_FALSE(controller->mainWindow());
  controller->applyUIState(UIState::hidden);
  EXPECT_TRUE(takeJournal().empty());
}

TEST_F(MainWindowControllerTest, AWindowTornDownBeforeItsShowStepLetsTheStepShowTheNextOne) {
  auto controller = make(true);
  controller->applyUIState(UIState::visibile);
  advance(200ms);
  controller->applyUIState(UIState::hidden);
  controller->applyUIState(UIState::visibile);
  const WindowId second = *controller->mainWindow();
  takeJournal();
  advance(300ms);  // the first window's show step, 0.3 s after the second was built
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"frame 2", "front 2", "activate"}));
  advance(200ms);  // the refresh, then the second window's own show step
  EXPECT_EQ(presented_.size(), 3u);
  EXPECT_EQ(presented_.back().second, second);
}

TEST_F(MainWindowControllerTest, WindowedModeOnlyMovesTheProgramBetweenForegroundAndBackground) {
  const WindowId scene = windows_.add({"Orvanta", {0, 0, 400, 300}});
  const WindowId curtain = windows_.add({"curtain", {0, 0, 10, 10}, 0, true});
  auto controller = make(false);
  controller->applyUIState(UIState::visibile);
  advance(200ms);
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"policy regular", "policy regular", "visible 1 true",
                                                     "activate", "front 1"}));
  controller->applyUIState(UIState::hidden);
  queue_.runPending();
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"policy accessory", "visible 1 false"}));
  EXPECT_TRUE(windows_.exists(scene));
  EXPECT_TRUE(windows_.window(curtain).visible);
}

TEST_F(MainWindowControllerTest, FollowsTheApplicationModelOnTheMainQueue) {
  auto controller = make(true);
  Published<ApplicationModel> model;
  ApplicationModel visible;
  visible.uiState = UIState::visibile;
  model.set(visible);
  controller->start(visible, model.publisher());
  // The stream's current value equals the state read at start: visible again only activates.
  EXPECT_TRUE(takeJournal().empty());
  queue_.runPending();
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"activate"}));

  ApplicationModel hidden;
  model.set(hidden);
  controller->applyUIState(UIState::hidden);  // already hidden by the time the queued value runs
  queue_.runPending();
  EXPECT_EQ(controller->lastUIState(), UIState::hidden);

  test::LogCapture capture;
  auto detached = make(true);
  detached->start(std::nullopt, std::nullopt);
  EXPECT_TRUE(capture.waitFor("MainWindowController", "Failed to get ApplicationModel publisher"));
  EXPECT_EQ(detached->lastUIState(), UIState::hidden);
}

TEST_F(MainWindowControllerTest, TheCloseButtonFollowsTheApplicationsRule) {
  auto controller = make(true);
  controller->applyUIState(UIState::visibile);
  const WindowId window = *controller->mainWindow();
  mayClose_ = false;
  EXPECT_FALSE(host_.pressClose(window));
  mayClose_ = true;
  EXPECT_TRUE(host_.pressClose(window));
}

}  // namespace
}  // namespace orvanta
