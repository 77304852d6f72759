#include "agent/ui/tarsel_updater.h"

#include <QQuickWindow>
#include <QRasterWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "agent/ui/test_application.h"
#include "base/manual_main_queue.h"
#include "base/manual_scheduler.h"
#include "client/framework/storage/user_defaults.h"
#include "client/update/fake_updater_object.h"
#include "client/update/qt/update_window_qt.h"

namespace tarsel {
namespace {

TEST(TarselUpdaterTest, ClosingTheWindowChecksInTheBackgroundOnlyWhenAllowed) {
  struct Case {
    bool inProgress;
    bool automatic;
    bool checks;
  };
  for (const Case c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false},
                       Case{true, false, false}}) {
    orvanta::FakeUpdaterObject updater;
    updater.inProgress = c.inProgress;
    updater.checks = c.automatic;
    bool userInitiated = true;
    backgroundCheckOnClose(updater, userInitiated);
    EXPECT_EQ(updater.backgroundChecks, c.checks ? 1 : 0) << c.inProgress << c.automatic;
    EXPECT_EQ(userInitiated, !c.checks) << c.inProgress << c.automatic;
  }
}

class AgentUpdaterTest : public testing::Test {
 protected:
  void SetUp() override {
    test::application();
    const auto folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "tarsel-updater-test";
    std::filesystem::remove_all(folder);
    defaults_ = std::make_unique<orvanta::UserDefaults>(folder / "defaults.json");
  }

  // The agent's own environment with the engine replaced by a fake and the settings in a folder of ours.
  orvanta::AppUpdaterEnvironment environment(std::optional<std::string> feed,
                                             std::optional<std::string> key) {
    auto environment = agentUpdaterEnvironment();
    environment.mainExecutor = [](std::function<void()> task) { task(); };
    environment.scheduler = scheduler_;
    environment.defaults = defaults_.get();
    environment.build.shortVersion = "1.4.2";
    environment.build.buildVersion = "87";
    environment.makeUpdaterObject = [this](orvanta::AppUpdater&) -> std::shared_ptr<orvanta::UpdaterObject> {
      ++objectsMade_;
      return engine_;
    };
    environment.feedURL = [feed] { return feed; };
    environment.publicKey = [key] { return key; };
    environment.stopProgram = [this](std::string_view) { ++stops_; };
    return environment;
  }

  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::shared_ptr<orvanta::FakeUpdaterObject> engine_ = std::make_shared<orvanta::FakeUpdaterObject>();
  std::unique_ptr<orvanta::UserDefaults> defaults_;
  int objectsMade_ = 0;
  int stops_ = 0;
};

TEST_F(AgentUpdaterTest, StartsOnlyWithTheAgentsFeedAndKey) {
  struct Case {
    std::optional<std::string> feed;
    std::optional<std::string> key;
    bool starts;
  };
  const Case cases[] = {
      {"https://updates.example/tarsel.xml", "a2V5", true},
      {std::nullopt, "a2V5", false},
      {"https://updates.example/tarsel.xml", std::nullopt, false},
      // An empty key would stop the program at start: it counts as none.
      {"https://updates.example/tarsel.xml", "", false},
      {"", "a2V5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feed.value_or("-") + " " + c.key.value_or("-"));
    engine_ = std::make_shared<orvanta::FakeUpdaterObject>();
    engine_->checks = true;
    objectsMade_ = 0;
    auto updater = startAgentUpdater(environment(c.feed, c.key));
    EXPECT_EQ(updater != nullptr, c.starts);
    EXPECT_EQ(stops_, 0);
    EXPECT_EQ(engine_->starts, c.starts ? 1 : 0);
    EXPECT_EQ(engine_->downloads, c.starts);
    // The check at launch waits for the group's identifier (UpdaterGroupId).
    EXPECT_EQ(engine_->backgroundChecks, 0);
    if (updater) {
      EXPECT_TRUE(updater->allowImmediateInstallation);
      EXPECT_TRUE(updater->allowRelaunchAfterUpdate);
      EXPECT_EQ(updater->environment().applicationName, "OrvantaTarsel");
    }
  }
}

TEST_F(AgentUpdaterTest, AnUpdateFoundOpensTheUpdateWindow) {
  auto agent = environment("https://updates.example/tarsel.xml", "a2V5");
  ASSERT_TRUE(agent.makeWindow) << "the agent's updater has no update window";
  orvanta::QtUpdateWindow* made = nullptr;
  agent.makeWindow = [make = agent.makeWindow, &made] {
    auto window = make();
    made = dynamic_cast<orvanta::QtUpdateWindow*>(window.get());
    return window;
  };
  auto updater = startAgentUpdater(std::move(agent));
  ASSERT_NE(updater, nullptr);
  EXPECT_FALSE(updater->hasWindow());

  platform::update::UpdateItem item;
  item.displayVersion = "1.5.0";
  item.buildVersion = "90";
  std::optional<orvanta::AppUpdater::UpdateChoice> answer;
  updater->showUpdateFound(item, platform::update::UpdateStage::notDownloaded,
                           [&](orvanta::AppUpdater::UpdateChoice choice) { answer = choice; });
  ASSERT_NE(made, nullptr) << "the agent's update window is not the Qt one";
  EXPECT_TRUE(test::processEventsUntil([&] { return made->window().isVisible(); }));
  EXPECT_EQ(made->window().size(), QSize(450, 200));
  // The offer waits for the person's answer.
  EXPECT_FALSE(answer.has_value());
  EXPECT_TRUE(updater->holdsReply());
}

TEST_F(AgentUpdaterTest, TheAcceptedGroupsIdentifierReachesTheUpdaterOnItsThread) {
  orvanta::ManualMainQueue mainQueue;
  const auto runMainTasks = [&] { mainQueue.runPending(); };
  auto groupId = UpdaterGroupId::create(
      [&](std::function<void()> task) { mainQueue.post(std::move(task)); }, scheduler_);
  // Reported before the updater exists: kept until it is attached.
  groupId->set("41");
  runMainTasks();
  auto updater = startAgentUpdater(environment("https://updates.example/tarsel.xml", "a2V5"));
  ASSERT_TRUE(updater);
  EXPECT_EQ(updater->tarselGroupID, "");
  groupId->attach(updater);
  EXPECT_EQ(updater->tarselGroupID, "41");
  // A later key's identifier replaces it, on the main thread only.
  groupId->set("42");
  EXPECT_EQ(updater->tarselGroupID, "41");
  runMainTasks();
  EXPECT_EQ(updater->tarselGroupID, "42");
  EXPECT_EQ(nlohmann::json::parse(updater->deviceDescriptionJson(*engine_))["tarsel_group_id"], "42");
  // Without updates the identifier goes nowhere.
  auto withoutUpdates = UpdaterGroupId::create([](std::function<void()> task) { task(); }, scheduler_);
  withoutUpdates->attach(nullptr);
  withoutUpdates->set("43");
  scheduler_->advance(UpdaterGroupId::kLaunchWait);
}

// The check at launch goes once, with the group's identifier when the key is accepted in time (before or
// after the updater is attached), else without it once the wait is over; a later identifier goes with the
// later checks and brings no second launch check.
TEST_F(AgentUpdaterTest, TheCheckAtLaunchWaitsForTheGroupsIdentifier) {
  struct Case {
    const char* name;
    bool acceptedBeforeAttach;
    std::optional<std::chrono::milliseconds> acceptedAfter;  // after the attach; none: never in the wait
    std::chrono::milliseconds checkedAfter;
    std::string checkedWith;
  };
  constexpr std::chrono::milliseconds wait = UpdaterGroupId::kLaunchWait;
  const Case cases[] = {
      {"accepted before the updater", true, std::nullopt, std::chrono::milliseconds(0), "41"},
      {"accepted at once", false, std::chrono::milliseconds(0), std::chrono::milliseconds(0), "41"},
      {"accepted late in the wait", false, wait - std::chrono::milliseconds(1),
       wait - std::chrono::milliseconds(1), "41"},
      {"never accepted", false, std::nullopt, wait, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_ = std::make_shared<orvanta::FakeUpdaterObject>();
    engine_->checks = true;
    scheduler_ = std::make_shared<orvanta::ManualScheduler>();
    orvanta::ManualMainQueue mainQueue;
    const auto runMainTasks = [&] { mainQueue.runPending(); };
    auto groupId = UpdaterGroupId::create(
        [&](std::function<void()> task) { mainQueue.post(std::move(task)); }, scheduler_);
    if (c.acceptedBeforeAttach) {
      groupId->set("41");
      runMainTasks();
    }
    auto updater = startAgentUpdater(environment("https://updates.example/tarsel.xml", "a2V5"));
    ASSERT_TRUE(updater);
    groupId->attach(updater);
    std::optional<std::chrono::milliseconds> checkedAt;
    std::string checkedWith;
    const auto note = [&](std::chrono::milliseconds at) {
      runMainTasks();
      if (!checkedAt && engine_->backgroundChecks > 0) {
        checkedAt = at;
        checkedWith = updater->tarselGroupID;
      }
    };
    note(std::chrono::milliseconds(0));
    for (auto at = std::chrono::milliseconds(0); at <= wait; at += std::chrono::milliseconds(1)) {
      if (c.acceptedAfter && *c.acceptedAfter == at)
        groupId->set("41");
      note(at);
      scheduler_->advance(std::chrono::milliseconds(1));
    }
    note(wait + std::chrono::milliseconds(1));
    ASSERT_TRUE(checkedAt.has_value()) << "no check at launch";
    EXPECT_EQ(*checkedAt, c.checkedAfter);
    EXPECT_EQ(checkedWith, c.checkedWith);
    // A key accepted after the check: its identifier goes with the later checks, no second launch check.
    groupId->set("42");
    runMainTasks();
    EXPECT_EQ(updater->tarselGroupID, "42");
    EXPECT_EQ(engine_->backgroundChecks, 1);
  }
}

}  // namespace
}  // namespace tarsel
