#include "client/app/client_updater.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/manual_scheduler.h"
#include "client/framework/storage/user_defaults.h"
#include "client/update/app_updater.h"
#include "client/update/fake_update_window.h"
#include "client/update/fake_updater_object.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using Choice = AppUpdater::UpdateChoice;

constexpr const char* kFeed = "https://updates.example/orvanta.xml";
constexpr const char* kKey = "a2V5";

class ClientUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("client-updater-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    defaults_.emplace(folder_ / "defaults.json");
    defaults_->set("allowedOrgIDs", std::string("org-1,org-2"));
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The real driver with the engine and the window replaced by fakes, run inline.
  std::shared_ptr<ClientUpdater> make(std::optional<std::string> feed = kFeed,
                                      std::optional<std::string> key = kKey) {
    AppUpdaterEnvironment environment;
    environment.mainExecutor = [](std::function<void()> task) { task(); };
    environment.scheduler = scheduler_;
    environment.defaults = &*defaults_;
    environment.build.shortVersion = "2.0.0";
    environment.build.buildVersion = "10";
    environment.makeUpdaterObject = [this](AppUpdater&) -> std::shared_ptr<UpdaterObject> { return engine_; };
    environment.makeWindow = [this] { return std::make_unique<FakeUpdateWindow>(window_); };
    environment.feedURL = [feed] { return feed; };
    environment.publicKey = [key] { return key; };
    environment.stopProgram = [this](std::string_view) { ++stops_; };
    driver_ = AppUpdater::create(std::move(environment));

    ClientUpdater::Dependencies dependencies;
    dependencies.updater = driver_;
    dependencies.sessionConnected = [this] { return connected_; };
    dependencies.readInstallAfterSessionEnds = [this] { return installAfterSession_.value_or(false); };
    dependencies.writeInstallAfterSessionEnds = [this](bool value) { installAfterSession_ = value; };
    dependencies.allowedOrgIDs = [] { return std::string("org-1,org-2"); };
    dependencies.closeMainWindow = [this] { ++windowCloses_; };
    dependencies.shutdownClientApp = [this] { ++terminations_; };
    return ClientUpdater::create(std::move(dependencies));
  }

  // An offer the person accepts in the update window: the engine's question stays open.
  void acceptOffer() {
    platform::update::UpdateItem item;
    item.displayVersion = "2.1.0";
    item.buildVersion = "12";
    driver_->showUpdateFound(item, platform::update::UpdateStage::notDownloaded,
                             [this](Choice choice) { answers_.push_back(choice); });
    driver_->handleUpdateChoice(Choice::install);
    ASSERT_TRUE(driver_->installRequested.get());
  }

  fs::path folder_;
  std::optional<UserDefaults> defaults_;
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  std::shared_ptr<FakeUpdaterObject> engine_ = std::make_shared<FakeUpdaterObject>();
  std::shared_ptr<FakeUpdateWindow::Log> window_ = std::make_shared<FakeUpdateWindow::Log>();
  std::shared_ptr<AppUpdater> driver_;
  bool connected_ = false;
  std::optional<bool> installAfterSession_;
  int stops_ = 0;
  int windowCloses_ = 0;
  int terminations_ = 0;
  std::vector<Choice> answers_;
};

TEST_F(ClientUpdaterTest, StartsOnlyWithAFeedAndAKeyAndNeverStopsTheClient) {
  struct Case {
    std::optional<std::string> feed;
    std::optional<std::string> key;
    bool starts;
  };
  const Case cases[] = {
      {kFeed, kKey, true},
      {std::nullopt, kKey, false},
      {kFeed, std::nullopt, false},
      {std::nullopt, std::nullopt, false},
      {kFeed, "", false},
      {"", kKey, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feed.value_or("-") + " / " + c.key.value_or("-"));
    engine_ = std::make_shared<FakeUpdaterObject>();
    engine_->checks = true;
    stops_ = 0;
    auto updater = make(c.feed, c.key);
    EXPECT_EQ(updater->configure(), c.starts);
    EXPECT_EQ(updater->started(), c.starts);
    EXPECT_EQ(stops_, 0);
    EXPECT_EQ(engine_->starts, c.starts ? 1 : 0);
    EXPECT_EQ(engine_->backgroundChecks, c.starts ? 1 : 0);
    EXPECT_EQ(driver_->allowedOrgIDs, "org-1,org-2");
    // Nothing requested: the client may always end.
    EXPECT_TRUE(updater->canTerminate());
  }
}

TEST_F(ClientUpdaterTest, ALaterStartChecksAgainWithoutStartingASecondEngine) {
  engine_->checks = true;
  auto updater = make();
  ASSERT_TRUE(updater->configure());
  ASSERT_TRUE(updater->configure());
  EXPECT_EQ(engine_->starts, 1);
  EXPECT_EQ(engine_->backgroundChecks, 2);
}

TEST_F(ClientUpdaterTest, AnUpdateAcceptedDuringASessionWaitsForTheSessionAndTheNextLaunch) {
  auto updater = make();
  ASSERT_TRUE(updater->configure());
  connected_ = true;
  acceptOffer();
  EXPECT_EQ(installAfterSession_, true);
  // No install or relaunch while the session runs.
  EXPECT_FALSE(updater->canTerminate());
  updater->shutdownClient();
  EXPECT_EQ(terminations_, 1);
  EXPECT_EQ(windowCloses_, 0);
  EXPECT_TRUE(answers_.empty());
  EXPECT_FALSE(driver_->installCompletionHandler);

  // The run ends during the session: the next launch installs without asking and clears the flag.
  installAfterSession_ = std::nullopt;
  updater->rememberInstallAfterSessionEnds();
  EXPECT_EQ(installAfterSession_, true);

  engine_ = std::make_shared<FakeUpdaterObject>();
  connected_ = false;
  auto next = make();
  ASSERT_TRUE(next->configure());
  EXPECT_TRUE(driver_->autoAcceptInstall);
  EXPECT_FALSE(driver_->isUserInitiatedCheck);
  EXPECT_EQ(engine_->backgroundChecks, 1);
  EXPECT_EQ(installAfterSession_, false);
}

TEST_F(ClientUpdaterTest, WithoutASessionTheClientInstallsFirstAndEndsWhenTheInstallIsDone) {
  auto updater = make();
  ASSERT_TRUE(updater->configure());
  acceptOffer();
  EXPECT_EQ(installAfterSession_, std::nullopt);
  updater->shutdownClient();
  EXPECT_EQ(windowCloses_, 1);
  EXPECT_EQ(answers_, std::vector<Choice>{Choice::install});
  EXPECT_EQ(terminations_, 0);
  EXPECT_FALSE(updater->canTerminate());

  driver_->finishUpdateCycle(std::nullopt);
  EXPECT_EQ(terminations_, 1);
  EXPECT_FALSE(driver_->installRequested.get());
  EXPECT_TRUE(updater->canTerminate());
  updater->rememberInstallAfterSessionEnds();
  EXPECT_EQ(installAfterSession_, std::nullopt);
}

TEST_F(ClientUpdaterTest, QuittingWithARequestedUpdateInstallsItUnlessASessionRuns) {
  struct Case {
    const char* name;
    bool connected;
    bool offerHeld;
    bool terminatesNow;
    bool installs;
  };
  const Case cases[] = {
      {"session connected", true, true, false, false},
      {"no session, offer held", false, true, false, true},
      // Nothing left to answer: waiting would keep the client open for good.
      {"no session, no offer", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    terminations_ = 0;
    auto updater = make();
    ASSERT_TRUE(updater->configure());
    acceptOffer();
    if (!c.offerHeld)
      driver_->dismissUpdateInstallation();
    connected_ = c.connected;
    EXPECT_EQ(updater->canTerminate(), c.terminatesNow);
    EXPECT_EQ(!answers_.empty(), c.installs);
    if (c.installs) {
      driver_->finishUpdateCycle(platform::update::UpdateError{});
      EXPECT_EQ(terminations_, 1);
      EXPECT_TRUE(updater->canTerminate());
    }
    connected_ = false;
  }
}

}  // namespace
}  // namespace orvanta
