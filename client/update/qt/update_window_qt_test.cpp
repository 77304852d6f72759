// The update window with its real view, driven by the real driver over a fake engine, offscreen: each button
// of each screen gives the driver the answer it stands for.

#include "client/update/qt/update_window_qt.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/framework/storage/user_defaults.h"
#include "client/ui/foundation/qt/test_gui_application.h"
#include "client/update/app_updater.h"
#include "client/update/fake_updater_object.h"

namespace orvanta {
namespace {

using Choice = platform::update::UpdateChoice;

QQuickItem* findItem(QQuickItem* item, const QString& name) {
  if (item == nullptr)
    return nullptr;
  if (item->objectName() == name && item->isVisible())
    return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItem(child, name))
      return found;
  }
  return nullptr;
}

class UpdateWindowQtTest : public testing::Test {
 protected:
  void SetUp() override {
    test::guiApplication();
    folder_ =
        std::filesystem::temp_directory_path() / ("update-window-qt-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    defaults_ = std::make_unique<UserDefaults>(folder_ / "defaults.json");
    AppUpdaterEnvironment environment;
    environment.mainExecutor = [](std::function<void()> task) { task(); };
    environment.scheduler = std::make_shared<ManualScheduler>();
    environment.makeUpdaterObject = [this](AppUpdater&) -> std::shared_ptr<UpdaterObject> { return engine_; };
    environment.makeWindow = [this] {
      auto window = std::make_unique<QtUpdateWindow>();
      window_ = window.get();
      return window;
    };
    environment.defaults = defaults_.get();
    environment.build =
        BuildInfo{.shortVersion = "5.2.1", .buildVersion = "1234", .bundleIdentifier = "com.orvanta.client"};
    environment.feedURL = [] { return std::optional<std::string>("https://updates.example/feed.xml"); };
    environment.publicKey = [] { return std::optional<std::string>("a2V5"); };
    environment.stopProgram = [](std::string_view) {};
    environment.print = [this](std::string_view line) { printed_.emplace_back(line); };
    updater_ = AppUpdater::create(std::move(environment));
    updater_->start();
  }

  void TearDown() override {
    updater_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Clicks the button of that name in the window's view.
  void click(const QString& name) {
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return window_->window().isExposed(); }));
    QQuickItem* button = findItem(window_->view(), name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&window_->window(), Qt::LeftButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
  }

  std::shared_ptr<FakeUpdaterObject> engine_ = std::make_shared<FakeUpdaterObject>();
  std::filesystem::path folder_;
  std::unique_ptr<UserDefaults> defaults_;
  std::shared_ptr<AppUpdater> updater_;
  QtUpdateWindow* window_ = nullptr;
  std::vector<std::string> printed_;
};

TEST_F(UpdateWindowQtTest, TheOfferShowsItsTextsAndEachButtonAnswersTheDriver) {
  struct Case {
    const char* button;
    const char* printed;
    std::optional<Choice> answer;  // what the engine is told at once
    bool installRequested;
    bool visibleAfter;
  };
  const Case cases[] = {
      {"skipButton", "Skip Update", Choice::skip, false, true},
      {"laterButton", "Install Later", Choice::dismiss, false, true},
      // Install waits for the end of the program: the engine is not answered yet, the window goes.
      {"installButton", "Install Update", std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    printed_.clear();
    updater_->installRequested.set(false);
    platform::update::UpdateItem item;
    item.displayVersion = "5.3.0";
    item.buildVersion = "1300";
    std::optional<Choice> answer;
    updater_->showUpdateFound(item, platform::update::UpdateStage::notDownloaded,
                              [&](Choice choice) { answer = choice; });
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->hasContentView());
    QQuickItem* view = window_->view();
    EXPECT_EQ(view->property("updaterState").toInt(), static_cast<int>(AppUpdaterState::updateAvailable));
    EXPECT_FALSE(view->property("title").toString().isEmpty());
    EXPECT_TRUE(view->property("label").toString().contains("5.3.0.1300"));
    EXPECT_EQ(window_->window().size(), QSize(450, 200));

    click(c.button);
    EXPECT_EQ(printed_, std::vector<std::string>{c.printed});
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(updater_->installRequested.get(), c.installRequested);
    EXPECT_EQ(window_->window().isVisible(), c.visibleAfter);
    updater_->dismissUpdateInstallation();
  }
}

TEST_F(UpdateWindowQtTest, OkAndCloseHideTheWindowAndAnswerAsTheirScreenSays) {
  // No update found: OK hides the window and acknowledges.
  int acknowledged = 0;
  updater_->showUpdateNotFound({}, [&] { ++acknowledged; });
  EXPECT_EQ(window_->view()->property("updaterState").toInt(), static_cast<int>(AppUpdaterState::error));
  click("okButton");
  EXPECT_EQ(acknowledged, 1);
  EXPECT_FALSE(window_->window().isVisible());
  EXPECT_TRUE(printed_.empty());

  // The pending-install prompt: close hides the window and the accepted install stays.
  updater_->installRequested.set(true);
  updater_->showPendingInstallPrompt();
  EXPECT_TRUE(test::processEventsUntil([&] { return window_->window().isVisible(); }));
  click("closeButton");
  EXPECT_FALSE(window_->window().isVisible());
  EXPECT_TRUE(updater_->installRequested.get());
}

TEST_F(UpdateWindowQtTest, ProgressScreensHaveNothingToPress) {
  updater_->showDownloadInitiated([] {});
  updater_->showDownloadDidReceiveExpectedContentLength(300);
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(window_->view()->property("updaterState").toInt(),
            static_cast<int>(AppUpdaterState::downloading));
  EXPECT_TRUE(window_->view()->property("label").toString().contains("300"));
  for (const char* name : {"skipButton", "laterButton", "installButton", "closeButton", "okButton"})
    EXPECT_EQ(findItem(window_->view(), name), nullptr) << name;
}

}  // namespace
}  // namespace orvanta
