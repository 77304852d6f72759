#include "client/ui/foundation/window_utility.h"

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/logging/logging.h"
#include "client/ui/foundation/fake_window_system.h"
#include "client/ui/foundation/window_size_option.h"
#include "client/ui/foundation/window_sizer.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Journal = std::vector<std::string>;

class WindowLayerTest : public testing::Test {
 protected:
  WindowId addWindow(std::string title, RectF frame = {100, 200, 400, 300}) {
    return windows_.add({std::move(title), frame});
  }

  FakeWindowSystem windows_;
  ManualMainQueue queue_;
  std::optional<std::string> appName_ = "Orvanta";
  std::optional<WindowId> newestRequest_;
  WindowUtility utility_{{windows_, queue_, [this] { return appName_; }, [this] { return newestRequest_; }}};
  WindowSizer sizer_{utility_};
};

TEST_F(WindowLayerTest, MainWindowIsTheFirstWithTheApplicationName) {
  EXPECT_EQ(utility_.mainWindow(), std::nullopt);
  const WindowId request = addWindow("Request");
  const WindowId first = addWindow("Orvanta");
  addWindow("Orvanta");
  EXPECT_EQ(utility_.mainWindow(), first);
  appName_ = "Brand";
  EXPECT_EQ(utility_.mainWindow(), std::nullopt);
  appName_.reset();
  EXPECT_EQ(utility_.mainWindow(), std::nullopt);
  (void)request;
}

TEST_F(WindowLayerTest, BringToFront) {
  test::LogCapture log;
  const WindowId main = addWindow("Orvanta");
  const WindowId older = addWindow("Request 1");
  const WindowId newer = addWindow("Request 2");
  newestRequest_ = newer;

  utility_.bringMainWindowToFront();
  EXPECT_EQ(windows_.journal(), (Journal{"activate", "front 1", "front 3"}));
  (void)main;
  (void)older;

  // Under the accessory policy nothing is raised, request windows or not.
  windows_.setActivationPolicy(ActivationPolicy::kAccessory);
  windows_.journal().clear();
  utility_.bringMainWindowToFront();
  EXPECT_TRUE(windows_.journal().empty());

  // A miniaturized window is brought back, not raised.
  windows_.window(main).miniaturized = true;
  utility_.bringWindowToFront(main);
  EXPECT_EQ(windows_.journal(), (Journal{"deminiaturize 1"}));
  EXPECT_TRUE(log.waitFor(WindowUtility::kLogComponent, "bringWindowToFront: Window.title:Orvanta"));
  EXPECT_TRUE(log.waitFor(WindowUtility::kLogComponent, "window.deminiaturize(nil)"));
  EXPECT_TRUE(log.waitFor(WindowUtility::kLogComponent, "window.makeKeyAndOrderFront"));

  windows_.journal().clear();
  utility_.bringWindowWithTitleToFront("Nobody");
  EXPECT_TRUE(windows_.journal().empty());
}

TEST_F(WindowLayerTest, ForegroundAndBackground) {
  addWindow("Orvanta");
  const WindowId curtain = windows_.add({"Curtain", {}, 0, /*panel=*/true});
  addWindow("Transfer");

  utility_.hideAsAccessoryApp();
  EXPECT_EQ(windows_.journal(), (Journal{"policy accessory"}));
  queue_.runPending();
  EXPECT_EQ(windows_.journal(), (Journal{"policy accessory", "visible 1 false", "visible 3 false"}));
  EXPECT_TRUE(windows_.window(curtain).visible);

  windows_.journal().clear();
  utility_.showAsRegularApp();
  EXPECT_EQ(windows_.journal(), (Journal{"policy regular"}));
  queue_.advance(99ms);
  EXPECT_EQ(windows_.journal().size(), 1u);
  queue_.advance(1ms);
  EXPECT_EQ(windows_.journal(), (Journal{"policy regular", "visible 1 true", "activate"}));
  queue_.advance(99ms);
  EXPECT_EQ(windows_.journal().size(), 3u);
  queue_.advance(1ms);
  EXPECT_EQ(windows_.journal(), (Journal{"policy regular", "visible 1 true", "activate", "front 1"}));
}

// A show and a hide asked in turn while the main queue is busy (the agent hides the client right after its
// start-up show): whatever was asked last is what the screen shows once the queue catches up.
TEST_F(WindowLayerTest, TheLastOfShowAndHideWins) {
  struct Case {
    const char* name;
    std::vector<bool> shows;  // in the order asked; true: show
    bool visible;
    ActivationPolicy policy;
  };
  const Case cases[] = {
      {"show, hide", {true, false}, false, ActivationPolicy::kAccessory},
      {"hide, show", {false, true}, true, ActivationPolicy::kRegular},
      {"show, hide, show", {true, false, true}, true, ActivationPolicy::kRegular},
      {"show, show, hide", {true, true, false}, false, ActivationPolicy::kAccessory},
  };
  const WindowId main = addWindow("Orvanta");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windows_.window(main).visible = !c.visible;
    for (const bool show : c.shows) {
      if (show)
        utility_.showAsRegularApp();
      else
        utility_.hideAsAccessoryApp();
    }
    queue_.advance(1s);
    EXPECT_EQ(windows_.window(main).visible, c.visible);
    EXPECT_EQ(windows_.activationPolicy(), c.policy);
  }
}

// The shell that owns the utility may go while its delayed steps still wait on the queue (a quit right after a
// show): they come due and do nothing.
TEST_F(WindowLayerTest, StepsDueAfterTheUtilityWentDoNothing) {
  addWindow("Orvanta");
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show ? "show" : "hide");
    windows_.journal().clear();
    {
      WindowUtility gone({windows_, queue_, [this] { return appName_; }, [this] { return newestRequest_; }});
      if (show)
        gone.showAsRegularApp();
      else
        gone.hideAsAccessoryApp();
    }
    const Journal before = windows_.journal();
    queue_.advance(1s);
    EXPECT_EQ(windows_.journal(), before);
  }
}

TEST_F(WindowLayerTest, DefaultWindowHeight) {
  const struct {
    std::optional<double> screenHeight;
    double height;
  } cases[] = {{300, 360}, {500, 450}, {1000, 620}, {std::nullopt, 360}};
  for (const auto& c : cases) {
    windows_.screen =
        c.screenHeight ? std::optional<RectF>(RectF{0, 0, 1440, *c.screenHeight}) : std::nullopt;
    EXPECT_DOUBLE_EQ(sizer_.defaultWindowHeight(), c.height);
  }
}

TEST_F(WindowLayerTest, ResizeKeepsTheTopEdgeOnTheMainQueue) {
  test::LogCapture log;
  const WindowId main = addWindow("Orvanta", {100, 200, 300, 300});
  sizer_.setWindowSize(500, 400, false);
  EXPECT_EQ(windows_.frame(main), (RectF{100, 200, 300, 300}));
  queue_.runPending();
  EXPECT_EQ(windows_.frame(main), (RectF{100, 100, 500, 400}));
  EXPECT_TRUE(
      log.waitFor(WindowSizer::kLogComponent, "set window frame size: (500, 400) at origin: (100, 100)"));

  // Without a main window nothing changes.
  appName_ = "Other";
  sizer_.setWindowSize(10, 10, true);
  sizer_.setWindowResizable(true);
  queue_.runPending();
  EXPECT_EQ(windows_.frame(main), (RectF{100, 100, 500, 400}));
}

TEST_F(WindowLayerTest, ResizableBit) {
  const WindowId main = addWindow("Orvanta");
  const std::uint64_t titledClosable = WindowSystem::kStyleTitled | WindowSystem::kStyleClosable;
  windows_.window(main).styleMask = titledClosable | WindowSystem::kStyleResizable;
  sizer_.setResizable(false, main);
  EXPECT_EQ(windows_.styleMask(main), titledClosable);
  sizer_.setResizable(true, main);
  EXPECT_EQ(windows_.styleMask(main), titledClosable | WindowSystem::kStyleResizable);
  sizer_.setResizable(true, main);
  EXPECT_EQ(windows_.styleMask(main), titledClosable | WindowSystem::kStyleResizable);
}

TEST_F(WindowLayerTest, SizeModifiersOnAppearance) {
  const WindowId main = addWindow("Orvanta", {100, 200, 600, 500});
  windows_.window(main).styleMask |= WindowSystem::kStyleResizable;
  // A screen without wishes: the size stays, the bit goes.
  WindowSizeOption::none().onAppear(sizer_);
  WindowSizeOption::onAppearResizable(false, sizer_);
  queue_.runPending();
  EXPECT_EQ(windows_.frame(main), (RectF{100, 200, 600, 500}));
  EXPECT_EQ(windows_.styleMask(main) & WindowSystem::kStyleResizable, 0u);

  windows_.journal().clear();
  WindowSizeOption::defaultSize(false).onAppear(sizer_);
  queue_.runPending();
  EXPECT_EQ(windows_.frame(main), (RectF{100, 400, 400, 300}));
  WindowSizeOption::customSize(400, 450, true).onAppear(sizer_);
  queue_.runPending();
  EXPECT_EQ(windows_.frame(main), (RectF{100, 250, 400, 450}));
  EXPECT_EQ(windows_.journal(), (Journal{"frame 1", "frame 1 animated"}));
}

}  // namespace
}  // namespace orvanta
