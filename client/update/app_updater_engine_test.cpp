// The driver on the real engine, against the test peer's update server over HTTPS with archives signed in the
// test.

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/manual_scheduler.h"
#include "client/framework/storage/user_defaults.h"
#include "client/framework/text/localized.h"
#include "client/update/app_updater.h"
#include "client/update/engine_updater_object.h"
#include "client/update/fake_update_window.h"
#include "client/update/user_defaults_update_settings.h"
#include "tests/peer/tls_peer.h"
#include "tests/peer/update_peer.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main_loop.h"

namespace orvanta {
namespace {

using test::ArchiveEntry;

class AppUpdaterEngineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    certificates_ = new std::string();
    peer_ = new test::PeerProcess();
    ASSERT_TRUE(test::startTlsPeer(*peer_, certificates_));
    key_ = new test::TestSigningKey();
  }
  static void TearDownTestSuite() {
    delete peer_;
    delete certificates_;
    delete key_;
    peer_ = nullptr;
  }

  void SetUp() override {
    root_ = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "app-updater-engine";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "install/bin");
    std::ofstream(root_ / "install/bin/orvanta") << "running build";
    defaults_ = std::make_unique<UserDefaults>(root_ / "defaults.json");
  }

  // The feed offers 5.2.1 build 1234 (the running version) and, when `newer`, 5.2.2 build 1235.
  void serve(const std::string& name, bool newer, bool flipByte = false) {
    const std::string archive = test::makeTarGz(
        {test::buildVersionEntry("1235"), {ArchiveEntry::Kind::file, "bin/orvanta", "new build", ""}});
    std::string served = archive;
    if (flipByte)
      served[served.size() / 2] ^= 0x01;
    ASSERT_TRUE(test::putUpdateFile(*peer_, name, served));
    std::vector<test::FeedItem> items = {
        {"5.2.1", "1234", name, archive.size(), key_->sign(archive), "linux", ""}};
    if (newer)
      items.push_back({"5.2.2", "1235", name, archive.size(), key_->sign(archive), "linux", ""});
    ASSERT_TRUE(test::putUpdateFile(*peer_, name + ".xml", test::makeFeed(*peer_, items)));
    feedUrl_ = peer_->tlsUrl() + "/update/" + name + ".xml";
  }

  // The engine believes it runs build `hostBuild`; the driver's client version is 5.2.1.1234.
  std::shared_ptr<AppUpdater> makeUpdater(const std::string& hostBuild) {
    AppUpdaterEnvironment environment;
    environment.mainExecutor = loop_.executor();
    environment.scheduler = scheduler_;
    environment.defaults = defaults_.get();
    environment.build =
        BuildInfo{.shortVersion = "5.2.1", .buildVersion = "1234", .bundleIdentifier = "com.orvanta.client"};
    environment.feedURL = [this] { return std::optional<std::string>(feedUrl_); };
    environment.publicKey = [] { return std::optional<std::string>(key_->publicKeyBase64()); };
    environment.stopProgram = [](std::string_view key) { FAIL() << "stopped for " << key; };
    environment.print = [](std::string_view) {};
    environment.deviceIdentifier = [] { return std::string("linux-6.1-0123456789abcdef0123456789abcdef"); };
    environment.osVersion = [] { return std::string("Debian GNU/Linux 12 (bookworm)"); };
    environment.makeWindow = [this] { return std::make_unique<FakeUpdateWindow>(window_); };
    environment.makeUpdaterObject = [this, hostBuild](AppUpdater& driver) -> std::shared_ptr<UpdaterObject> {
      platform::update::UpdaterEnvironment engine;
      engine.mainExecutor = loop_.executor();
      engine.scheduler = scheduler_;
      engine.settings = std::make_shared<UserDefaultsUpdateSettings>(*defaults_);
      engine.publicKey = key_->publicKeyBase64();
      engine.stagingRoot = root_ / "staging";
      engine.connection = test::pinnedTestConnection(*certificates_);
      return std::make_shared<EngineUpdaterObject>(
          driver, platform::update::UpdateHost{"5.2.1", hostBuild, root_ / "install", {}}, engine);
    };
    auto updater = AppUpdater::create(environment);
    updater->installCompletionHandler = [this](bool ok) { finished_ = ok ? 1 : 2; };
    updater->start();
    return updater;
  }

  bool runCycle(AppUpdater& updater) {
    finished_ = 0;
    // The completion handler is called once per cycle; set it again for the next one.
    updater.installCompletionHandler = [this](bool ok) { finished_ = ok ? 1 : 2; };
    updater.checkForUpdates();
    return loop_.runUntil([this] { return finished_ != 0; });
  }

  std::string installed() const {
    std::ifstream in(root_ / "install/bin/orvanta");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static inline test::PeerProcess* peer_ = nullptr;
  static inline std::string* certificates_ = nullptr;
  static inline test::TestSigningKey* key_ = nullptr;
  std::filesystem::path root_;
  std::string feedUrl_;
  test::TestMainLoop loop_;
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  std::unique_ptr<UserDefaults> defaults_;
  std::shared_ptr<FakeUpdateWindow::Log> window_ = std::make_shared<FakeUpdateWindow::Log>();
  int finished_ = 0;
};

TEST_F(AppUpdaterEngineTest, TheRunningVersionOfferedAgainIsDismissedWithoutAWindow) {
  test::LogCapture log;
  serve("running.tgz", false);
  // An engine that takes itself for an older build offers the running version again.
  auto updater = makeUpdater("1233");
  ASSERT_TRUE(runCycle(*updater));
  EXPECT_TRUE(
      log.waitFor("AppUpdaterUI",
                  "Suppressing update UI: versions match exactly (current: 5.2.1.1234, update: 5.2.1.1234)"));
  EXPECT_TRUE(window_->screens.empty());
  EXPECT_EQ(window_->fronts, 0);
  EXPECT_EQ(installed(), "running build");
}

TEST_F(AppUpdaterEngineTest, ANewerVersionIsOfferedWithTheDescribedRequest) {
  serve("newer.tgz", true);
  auto updater = makeUpdater("1234");
  updater->checkForUpdates();
  ASSERT_TRUE(loop_.runUntil([this] { return !window_->screens.empty(); }));
  EXPECT_EQ(window_->screens.back().state, AppUpdaterState::updateAvailable);
  EXPECT_TRUE(updater->holdsReply());

  const auto requests = test::updateRequests(*peer_);
  ASSERT_FALSE(requests.empty());
  const auto& request = requests.back();
  EXPECT_EQ(request["path"], "/update/newer.tgz.xml");
  EXPECT_EQ(request["headers"]["client-version"], "5.2.1.1234");
  const auto device = nlohmann::json::parse(request["headers"]["x-device"].get<std::string>());
  std::vector<std::string> keys;
  for (const auto& [key, value] : device.items())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"autocheck", "autoupdate", "client_version", "device_id",
                                            "is_tarsel", "org_ids", "os", "os_build", "os_name", "os_version",
                                            "tarsel_group_id"}));
  EXPECT_EQ(device["os"], "linux");
  EXPECT_EQ(device["is_tarsel"], false);
  EXPECT_EQ(device["client_version"], "5.2.1.1234");

  // The user says later: the engine ends the cycle and dismisses the window.
  window_->screens.back().onUpdateChoice(platform::update::UpdateChoice::dismiss);
  ASSERT_TRUE(loop_.runUntil([this] { return finished_ != 0; }));
  EXPECT_FALSE(window_->visible);
  EXPECT_FALSE(updater->holdsReply());
}

TEST_F(AppUpdaterEngineTest, AnAcceptedUpdateIsInstalledWhenTheProgramAnswersAtQuit) {
  serve("accepted.tgz", true);
  auto updater = makeUpdater("1234");
  updater->installRequestedHandler = [&] { updater->showPendingInstallPrompt(); };
  updater->checkForUpdates();
  ASSERT_TRUE(loop_.runUntil([this] { return !window_->screens.empty(); }));
  window_->screens.back().onUpdateChoice(platform::update::UpdateChoice::install);
  EXPECT_TRUE(updater->installRequested.get());
  EXPECT_EQ(installed(), "running build");
  EXPECT_EQ(defaults_->string("AppUpdaterLastInstalledVersion"), std::nullopt);

  // At quit the program answers the held offer with install.
  ASSERT_TRUE(updater->answerHeldReply(platform::update::UpdateChoice::install));
  ASSERT_TRUE(loop_.runUntil([this] { return finished_ != 0; }));
  EXPECT_EQ(finished_, 1);
  EXPECT_EQ(installed(), "new build");
  EXPECT_EQ(defaults_->string("AppUpdaterLastInstalledVersion"), "1235");
  EXPECT_EQ(defaults_->string("AppUpdaterLastInstalledVersion_Full"), "5.2.2.1235");
  EXPECT_FALSE(updater->installRequested.get());
}

TEST_F(AppUpdaterEngineTest, AFlippedByteAbortsTheUpdateWithNothingInstalled) {
  test::LogCapture log;
  serve("flipped.tgz", true, true);
  auto updater = makeUpdater("1234");
  updater->checkForUpdates();
  ASSERT_TRUE(loop_.runUntil([this] { return !window_->screens.empty(); }));
  window_->screens.back().onUpdateChoice(platform::update::UpdateChoice::install);
  finished_ = 0;
  updater->installCompletionHandler = [this](bool ok) { finished_ = ok ? 1 : 2; };
  ASSERT_TRUE(updater->answerHeldReply(platform::update::UpdateChoice::install));
  // The error screen's button acknowledges the error and ends the cycle.
  ASSERT_TRUE(loop_.runUntil([this] {
    return !window_->screens.empty() && window_->screens.back().label == localized("UpdateCheckErrorGeneric");
  }));
  window_->screens.back().action();
  ASSERT_TRUE(loop_.runUntil([this] { return finished_ != 0; }));
  EXPECT_EQ(finished_, 2);
  EXPECT_TRUE(log.waitForContaining("AppUpdater", "Update aborted with error: "));
  EXPECT_EQ(installed(), "running build");
}

}  // namespace
}  // namespace orvanta
