// The driver and its screens against a fake engine and a recording window.

#include "client/update/app_updater.h"

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/manual_scheduler.h"
#include "client/framework/storage/user_defaults.h"
#include "client/framework/text/internationalization_utility.h"
#include "client/framework/text/localized.h"
#include "client/update/fake_update_window.h"
#include "client/update/fake_updater_object.h"
#include "client/update/missing_configuration.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using platform::update::UpdateChoice;
using platform::update::UpdateError;
using platform::update::UpdateItem;
using platform::update::UpdateStage;

void overrideTranslation(const std::string& key, const std::string& text) {
  InternationalizationUtility::shared().overrideTranslation(key, {{"en", text}}, "en");
}

class AppUpdaterTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "app-updater-test";
    std::filesystem::remove_all(folder);
    defaults_ = std::make_unique<UserDefaults>(folder / "defaults.json");
    updater_ = AppUpdater::create(environment());
  }

  AppUpdaterEnvironment environment() {
    AppUpdaterEnvironment environment;
    environment.mainExecutor = [](std::function<void()> task) { task(); };
    environment.scheduler = scheduler_;
    environment.makeUpdaterObject = [this](AppUpdater&) -> std::shared_ptr<UpdaterObject> {
      ++objectsMade_;
      return engine_;
    };
    environment.makeWindow = [this] { return std::make_unique<FakeUpdateWindow>(window_); };
    environment.defaults = defaults_.get();
    environment.build =
        BuildInfo{.shortVersion = "5.2.1", .buildVersion = "1234", .bundleIdentifier = "com.orvanta.client"};
    environment.feedURL = [] { return std::optional<std::string>("https://updates.example/feed.xml"); };
    environment.publicKey = [] { return std::optional<std::string>("a2V5"); };
    environment.stopProgram = [this](std::string_view key) { stopped_.emplace_back(key); };
    environment.print = [this](std::string_view line) { printed_.emplace_back(line); };
    environment.deviceIdentifier = [] { return std::string("linux-6.1-0123456789abcdef0123456789abcdef"); };
    environment.osVersion = [] { return std::string("Debian GNU/Linux 12 (bookworm)"); };
    return environment;
  }

  static UpdateItem item(std::string display, std::string build) {
    UpdateItem item;
    item.displayVersion = std::move(display);
    item.buildVersion = std::move(build);
    return item;
  }

  const AppUpdaterScreen& lastScreen() const { return window_->screens.back(); }

  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  std::shared_ptr<FakeUpdaterObject> engine_ = std::make_shared<FakeUpdaterObject>();
  std::shared_ptr<FakeUpdateWindow::Log> window_ = std::make_shared<FakeUpdateWindow::Log>();
  std::unique_ptr<UserDefaults> defaults_;
  std::shared_ptr<AppUpdater> updater_;
  std::vector<std::string> stopped_;
  std::vector<std::string> printed_;
  int objectsMade_ = 0;
};

TEST_F(AppUpdaterTest, OfferFilter) {
  struct Case {
    const char* what;
    UpdateItem offered;
    std::optional<std::string> storedBuild;
    bool autoAccept;
    std::optional<UpdateChoice> answer;  // what the filter answered at once
    bool screen;
    bool installRequested;
    const char* line;
  };
  const Case cases[] = {
      {"running version", item("5.2.1", "1234"), std::nullopt, false, UpdateChoice::dismiss, false, false,
       "Suppressing update UI: versions match exactly (current: 5.2.1.1234, update: 5.2.1.1234)"},
      {"just installed", item("5.2.2", "1235"), "1235", false, UpdateChoice::dismiss, false, false,
       "Suppressing update UI: version 1235 was just installed"},
      {"auto accept", item("5.2.2", "1235"), "1233", true, std::nullopt, false, true, nullptr},
      {"offered", item("5.2.2", "1235"), std::nullopt, false, std::nullopt, true, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    test::LogCapture log;
    if (c.storedBuild)
      defaults_->set("AppUpdaterLastInstalledVersion", *c.storedBuild);
    updater_->autoAcceptInstall = c.autoAccept;
    int handlerCalls = 0;
    updater_->installRequestedHandler = [&] { ++handlerCalls; };
    std::optional<UpdateChoice> answer;
    updater_->showUpdateFound(c.offered, UpdateStage::notDownloaded,
                              [&](UpdateChoice choice) { answer = choice; });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(!window_->screens.empty(), c.screen);
    EXPECT_EQ(updater_->hasWindow(), c.screen);
    EXPECT_EQ(updater_->installRequested.get(), c.installRequested);
    EXPECT_EQ(handlerCalls, c.installRequested ? 1 : 0);
    EXPECT_EQ(updater_->holdsReply(), !c.answer.has_value());
    if (c.line)
      EXPECT_TRUE(log.waitFor("AppUpdaterUI", c.line));
  }
}

TEST_F(AppUpdaterTest, OfferScreenShowsTheUpdateTitleAndVersionText) {
  overrideTranslation("UpdateText", "New: %@ (%@)");
  updater_->showUpdateFound(item("5.2.2", "1235"), UpdateStage::notDownloaded, [](UpdateChoice) {});
  EXPECT_EQ(window_->title, "Orvanta " + localized("Update"));
  EXPECT_EQ(lastScreen().title, window_->title);
  const std::string version = "Orvanta (current: 5.2.1.1234, new: 5.2.2.1235)";
  EXPECT_EQ(lastScreen().label, "New: " + version + " (" + version + ")");
  EXPECT_EQ(lastScreen().state, AppUpdaterState::updateAvailable);
  EXPECT_TRUE(window_->visible);
}

TEST_F(AppUpdaterTest, ButtonsPrintAndRouteTheChoice) {
  std::vector<UpdateChoice> answers;
  updater_->showUpdateFound(item("5.2.2", "1235"), UpdateStage::notDownloaded,
                            [&](UpdateChoice choice) { answers.push_back(choice); });
  const auto offer = lastScreen();
  offer.skip();
  offer.onUpdateChoice(UpdateChoice::skip);
  EXPECT_EQ(printed_, std::vector<std::string>{"Skip Update"});
  EXPECT_EQ(answers, std::vector<UpdateChoice>{UpdateChoice::skip});
  // The window and the held reply stay until the engine dismisses the installation.
  EXPECT_TRUE(window_->visible);
  EXPECT_TRUE(updater_->holdsReply());

  offer.later();
  offer.onUpdateChoice(UpdateChoice::dismiss);
  EXPECT_EQ(printed_.back(), "Install Later");
  EXPECT_EQ(answers.back(), UpdateChoice::dismiss);

  // Install: the engine hears nothing yet; the window hides and the pending-install prompt takes over.
  updater_->installRequestedHandler = [this] { updater_->showPendingInstallPrompt(); };
  offer.action();
  offer.onUpdateChoice(UpdateChoice::install);
  EXPECT_EQ(printed_.back(), "Install Update");
  EXPECT_EQ(answers.size(), 2u);
  EXPECT_TRUE(updater_->installRequested.get());
  EXPECT_EQ(lastScreen().state, AppUpdaterState::readyToInstall);
  EXPECT_EQ(lastScreen().label, localized("UpdateStartText"));
  ASSERT_TRUE(window_->delegate);
  test::LogCapture log;
  EXPECT_TRUE(window_->delegate->windowShouldClose());
  EXPECT_TRUE(log.waitFor("AppUpdaterUI", "Update window closing - installRequested: true"));

  updater_->dismissUpdateInstallation();
  EXPECT_FALSE(window_->visible);
  EXPECT_FALSE(updater_->holdsReply());
  EXPECT_FALSE(updater_->holdsCancellation());
}

TEST_F(AppUpdaterTest, InstallChoiceStoresTheVersionsAndForgetsTheSkippedOne) {
  defaults_->set("AppUpdaterSkippedVersion", "1230");
  updater_->recordUserChoice(UpdateChoice::install, item("5.2.2", "1235"), UpdateStage::notDownloaded);
  EXPECT_EQ(defaults_->string("AppUpdaterLastInstalledVersion"), "1235");
  EXPECT_EQ(defaults_->string("AppUpdaterLastInstalledVersion_Full"), "5.2.2.1235");
  EXPECT_FALSE(defaults_->value("AppUpdaterSkippedVersion"));
  EXPECT_EQ(updater_->updateItem, item("5.2.2", "1235"));

  updater_->recordUserChoice(UpdateChoice::skip, item("5.2.3", ""), UpdateStage::downloaded);
  EXPECT_EQ(defaults_->string("AppUpdaterSkippedVersion"), "");
}

TEST_F(AppUpdaterTest, LaunchCheckClearsTheStoredVersionTenSecondsLater) {
  test::LogCapture log;
  defaults_->set("AppUpdaterLastInstalledVersion", "1235");
  defaults_->set("AppUpdaterLastInstalledVersion_Full", "5.2.2.1235");
  engine_->checks = true;
  updater_->start();
  updater_->checkForUpdatesOnLaunch();
  EXPECT_TRUE(
      log.waitFor("AppUpdater", "App launched with stored installed version: build=1235, full=5.2.2.1235"));
  EXPECT_EQ(engine_->backgroundChecks, 1);
  scheduler_->advance(std::chrono::milliseconds(9999));
  EXPECT_TRUE(defaults_->value("AppUpdaterLastInstalledVersion"));
  scheduler_->advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(defaults_->value("AppUpdaterLastInstalledVersion"));
  EXPECT_FALSE(defaults_->value("AppUpdaterLastInstalledVersion_Full"));
  EXPECT_TRUE(log.waitFor("AppUpdater", "Cleared stored installed version after delay"));
}

TEST_F(AppUpdaterTest, LaunchCheckDuringACycleOrWithChecksOffStartsNothing) {
  defaults_->set("AppUpdaterLastInstalledVersion", "1235");
  updater_->start();
  engine_->inProgress = true;
  engine_->checks = true;
  updater_->checkForUpdatesOnLaunch();
  engine_->inProgress = false;
  engine_->checks = false;
  updater_->checkForUpdatesOnLaunch();
  EXPECT_EQ(engine_->backgroundChecks, 0);
  EXPECT_EQ(scheduler_->pendingCount(), 1u);
}

TEST_F(AppUpdaterTest, ManualCheckDuringACycleOnlyFocuses) {
  test::LogCapture log;
  updater_->start();
  engine_->inProgress = true;
  updater_->checkForUpdates();
  EXPECT_EQ(engine_->userChecks, 0);
  EXPECT_TRUE(window_->visible);
  EXPECT_TRUE(window_->screens.empty());
  EXPECT_TRUE(log.waitFor(
      "AppUpdater", "Manual check requested while session in progress \u2014 refocusing updater window"));
  engine_->inProgress = false;
  updater_->checkForUpdates();
  EXPECT_EQ(engine_->userChecks, 1);
  EXPECT_TRUE(updater_->isUserInitiatedCheck);
}

TEST_F(AppUpdaterTest, FinishUpdateCycleCallsTheCompletionOnceAndResets) {
  std::vector<bool> results;
  for (const bool failed : {false, true}) {
    updater_->installRequested.set(true);
    updater_->isUserInitiatedCheck = true;
    updater_->installCompletionHandler = [&](bool ok) { results.push_back(ok); };
    updater_->finishUpdateCycle(failed ? std::optional<UpdateError>(UpdateError{}) : std::nullopt);
    EXPECT_FALSE(updater_->installCompletionHandler);
    EXPECT_FALSE(updater_->installRequested.get());
    EXPECT_FALSE(updater_->isUserInitiatedCheck);
  }
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  updater_->finishUpdateCycle(std::nullopt);
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(AppUpdaterTest, MissingUpdaterObjectLogsTheRecoveryLinesOnEveryUse) {
  test::LogCapture log;
  EXPECT_FALSE(updater_->updater());
  engine_->checks = true;
  EXPECT_TRUE(updater_->updaterObject()->automaticallyChecksForUpdates());
  updater_->updaterObject();
  // Entries arrive asynchronously: all of them are in once the logger delivered what it had.
  Logging::shared().logger().waitForDeliveries();
  int errors = 0;
  int warnings = 0;
  for (const auto& entry : log.entries()) {
    if (entry.component != "AppUpdater")
      continue;
    errors += entry.message == "Updater object is missing - attempting recovery" &&
              entry.verbosity == LoggerVerbosity::error;
    warnings +=
        entry.message == "Created a fallback updater object" && entry.verbosity == LoggerVerbosity::warning;
  }
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(warnings, 2);
  EXPECT_EQ(engine_->starts, 0);
}

TEST_F(AppUpdaterTest, StartStopsWithoutTheSigningKeyAndLogsAFailedStart) {
  auto environment = this->environment();
  environment.publicKey = [] { return std::optional<std::string>(""); };
  auto updater = AppUpdater::create(environment);
  updater->start();
  EXPECT_EQ(stopped_, std::vector<std::string>{"UpdatePublicEDKey"});
  EXPECT_EQ(missingConfigurationMessage("UpdatePublicEDKey"),
            "Missing or empty configuration key 'UpdatePublicEDKey'. Application cannot continue.");

  test::LogCapture log;
  engine_->startError = UpdateError{UpdateError::Code::notConfigured, "no key"};
  updater_->start();
  EXPECT_EQ(engine_->starts, 1);
  EXPECT_TRUE(log.waitFor("AppUpdater", "The updater could not be started: no key"));
}

TEST_F(AppUpdaterTest, FeedRequestCarriesTheClientVersionAndTheDeviceDescription) {
  updater_->allowedOrgIDs = "17,42";
  engine_->headers = {{"x-kept", "yes"}, {"x-device", "stale"}};
  engine_->checks = true;
  EXPECT_EQ(updater_->feedURLString(*engine_), "https://updates.example/feed.xml");
  std::map<std::string, std::string> headers(engine_->headers.begin(), engine_->headers.end());
  EXPECT_EQ(headers["x-kept"], "yes");
  EXPECT_EQ(headers["client-version"], "5.2.1.1234");
  const auto device = nlohmann::json::parse(headers["x-device"]);
  EXPECT_EQ(device, nlohmann::json({{"autocheck", true},
                                    {"autoupdate", false},
                                    {"device_id", "linux-6.1-0123456789abcdef0123456789abcdef"},
                                    {"os", "linux"},
                                    {"os_name", ""},
                                    {"os_version", "Debian GNU/Linux 12 (bookworm)"},
                                    {"os_build", ""},
                                    {"org_ids", "17,42"},
                                    {"tarsel_group_id", ""},
                                    {"client_version", "5.2.1.1234"},
                                    {"is_tarsel", false}}));
  // Compact: no blank after the separators.
  EXPECT_EQ(headers["x-device"].find("\": "), std::string::npos);
  EXPECT_EQ(headers["x-device"].find(", \""), std::string::npos);

  // A description that cannot be serialised leaves the earlier header.
  updater_->allowedOrgIDs = "\xff";
  updater_->feedURLString(*engine_);
  std::map<std::string, std::string> again(engine_->headers.begin(), engine_->headers.end());
  EXPECT_EQ(again["x-device"], headers["x-device"]);

  auto environment = this->environment();
  environment.feedURL = [] { return std::optional<std::string>(); };
  AppUpdater::create(environment)->feedURLString(*engine_);
  EXPECT_EQ(stopped_, std::vector<std::string>{"UpdateFeedURL"});
}

TEST_F(AppUpdaterTest, ClientVersionFallsBackWhenTheBuildHasNoVersions) {
  auto environment = this->environment();
  environment.build = BuildInfo{};
  EXPECT_EQ(AppUpdater::create(environment)->clientVersion(), "-.-.--");
}

TEST_F(AppUpdaterTest, ProgressScreens) {
  overrideTranslation("DownloadSize", "Size %@");
  overrideTranslation("DownloadedTotal", "Got %@");
  overrideTranslation("ExtractionProgress", "%@ percent");
  bool cancelled = false;
  updater_->showDownloadInitiated([&] { cancelled = true; });
  EXPECT_EQ(lastScreen().state, AppUpdaterState::downloading);
  EXPECT_TRUE(updater_->holdsCancellation());
  updater_->showDownloadDidReceiveExpectedContentLength(3'500'000);
  EXPECT_EQ(lastScreen().label, "Size 3.5 MB");
  updater_->showDownloadDidReceiveData(1'000'000);
  updater_->showDownloadDidReceiveData(48'576);
  EXPECT_EQ(lastScreen().label, "Got 1 MB");
  updater_->showDownloadDidStartExtractingUpdate();
  EXPECT_EQ(lastScreen().state, AppUpdaterState::extracting);
  const std::pair<double, const char*> fractions[] = {{0.507, "50 percent"},
                                                      {1.0, "100 percent"},
                                                      {0.0, "0 percent"},
                                                      {std::nan(""), "0 percent"},
                                                      {1e300, "0 percent"}};
  for (const auto& [fraction, label] : fractions) {
    updater_->showExtractionReceivedProgress(fraction);
    EXPECT_EQ(lastScreen().label, label);
  }
  EXPECT_FALSE(cancelled);
  // A new download starts its total again.
  updater_->showDownloadInitiated([] {});
  updater_->showDownloadDidReceiveData(7);
  EXPECT_EQ(lastScreen().label, "Got 7 bytes");
}

TEST_F(AppUpdaterTest, NoUpdateErrorAndAnswersWithoutScreens) {
  bool acknowledged = false;
  updater_->showUpdateNotFound(UpdateError{UpdateError::Code::noUpdate, ""}, [&] { acknowledged = true; });
  EXPECT_EQ(lastScreen().title, localized("UpdateNotFound"));
  EXPECT_EQ(lastScreen().state, AppUpdaterState::error);
  EXPECT_FALSE(lastScreen().skip);
  lastScreen().action();
  EXPECT_TRUE(acknowledged);
  EXPECT_FALSE(window_->visible);

  const auto screens = window_->screens.size();
  updater_->showUpdaterError(UpdateError{UpdateError::Code::installationInProgress, ""}, [] {});
  EXPECT_EQ(window_->screens.size(), screens);
  EXPECT_TRUE(window_->visible);
  updater_->showUpdaterError(UpdateError{UpdateError::Code::downloadFailed, ""}, [] {});
  EXPECT_EQ(lastScreen().label, localized("UpdateCheckErrorGeneric"));

  std::optional<UpdateChoice> ready;
  updater_->showReadyToInstallAndRelaunch([&](UpdateChoice choice) { ready = choice; });
  EXPECT_EQ(ready, UpdateChoice::install);
  bool installed = false;
  updater_->showUpdateInstalledAndRelaunched(false, [&] { installed = true; });
  EXPECT_TRUE(installed);
  std::pair<bool, bool> permission{false, true};
  updater_->showUpdatePermissionRequest([&](bool check, bool profile) { permission = {check, profile}; });
  EXPECT_EQ(permission, std::make_pair(true, false));
}

TEST_F(AppUpdaterTest, WindowWithoutContentViewStillComesToFront) {
  test::LogCapture log;
  window_->contentView = false;
  updater_->showDownloadDidStartExtractingUpdate();
  EXPECT_TRUE(window_->screens.empty());
  EXPECT_TRUE(window_->visible);
  EXPECT_TRUE(log.waitFor("AppUpdaterUI", "window.contentView is nil"));
}

TEST_F(AppUpdaterTest, InstallOnQuitAnswersAndScheduleLines) {
  test::LogCapture log;
  bool immediate = false;
  EXPECT_FALSE(updater_->answerInstallOnQuit([&] { immediate = true; }));
  updater_->installRequested.set(true);
  EXPECT_TRUE(updater_->answerInstallOnQuit([&] { immediate = true; }));
  EXPECT_FALSE(immediate);
  updater_->allowImmediateInstallation = true;
  EXPECT_FALSE(updater_->answerInstallOnQuit([&] { immediate = true; }));
  EXPECT_TRUE(immediate);
  updater_->willScheduleUpdateCheck(3600);
  EXPECT_TRUE(log.waitFor("AppUpdater", "Scheduled update check after 3600.0 seconds."));
  updater_->willScheduleUpdateCheck(0.25);
  EXPECT_TRUE(log.waitFor("AppUpdater", "Scheduled update check after 0.25 seconds."));
}

}  // namespace
}  // namespace orvanta
