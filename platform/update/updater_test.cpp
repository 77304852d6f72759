// The engine against the test peer's update server over HTTPS, with archives signed in the test.

#include "platform/update/updater.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>

#include "base/manual_scheduler.h"
#include "tests/peer/tls_peer.h"
#include "tests/peer/update_peer.h"
#include "tests/support/test_main_loop.h"

namespace platform::update {
namespace {

using namespace std::chrono_literals;
using orvanta::test::ArchiveEntry;
using orvanta::test::buildVersionEntry;

class MemorySettings final : public UpdateSettings {
 public:
  std::optional<bool> boolValue(std::string_view key) const override {
    auto it = values.find(std::string(key));
    return it == values.end() ? std::nullopt : std::optional<bool>(it->second);
  }
  void setBool(std::string_view key, bool value) override { values[std::string(key)] = value; }
  std::map<std::string, bool> values;
};

// Records the cycle; answers offers and the ready-to-install question with `choice`.
class Recorder final : public UserDriver, public UpdaterDelegate {
 public:
  std::string feedUrl;
  UpdateChoice choice = UpdateChoice::install;
  std::vector<std::string> calls;
  std::optional<UpdateItem> offered;
  std::optional<UpdateError> aborted;
  bool finished = false;
  std::vector<double> extraction;

  std::string feedURLString(Updater& updater) override {
    updater.setHttpHeaders({{"client-version", "5.2.1.1234"}});
    return feedUrl;
  }
  void showUpdatePermissionRequest(std::function<void(bool, bool)> reply) override { reply(true, false); }
  void showUserInitiatedUpdateCheck(std::function<void()>) override { calls.push_back("checking"); }
  void showUpdateFound(const UpdateItem& item,
                       UpdateStage,
                       std::function<void(UpdateChoice)> reply) override {
    calls.push_back("found");
    offered = item;
    reply(choice);
  }
  void showUpdateReleaseNotes(const std::string&) override {}
  void showUpdateReleaseNotesFailedToDownload(const UpdateError&) override {}
  void showUpdateNotFound(const UpdateError&, std::function<void()> ack) override {
    calls.push_back("not found");
    ack();
  }
  void showUpdaterError(const UpdateError&, std::function<void()> ack) override {
    calls.push_back("error");
    ack();
  }
  void showDownloadInitiated(std::function<void()>) override { calls.push_back("download"); }
  void showDownloadDidReceiveExpectedContentLength(std::uint64_t) override {}
  void showDownloadDidReceiveData(std::uint64_t) override {}
  void showDownloadDidStartExtractingUpdate() override { calls.push_back("extracting"); }
  void showExtractionReceivedProgress(double fraction) override { extraction.push_back(fraction); }
  void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) override {
    calls.push_back("ready");
    reply(UpdateChoice::install);
  }
  void showInstallingUpdate(bool, std::function<void()>) override { calls.push_back("installing"); }
  void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> ack) override {
    calls.push_back(relaunched ? "relaunched" : "installed");
    ack();
  }
  void showUpdateInFocus() override { calls.push_back("focus"); }
  void dismissUpdateInstallation() override { calls.push_back("dismiss"); }

  void didAbortWithError(Updater&, const UpdateError& error) override { aborted = error; }
  void didFinishUpdateCycle(Updater&, const std::optional<UpdateError>&) override { finished = true; }
};

class UpdaterTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    certificates_ = new std::string();
    peer_ = new orvanta::test::PeerProcess();
    ASSERT_TRUE(orvanta::test::startTlsPeer(*peer_, certificates_));
    key_ = new orvanta::test::TestSigningKey();
  }
  static void TearDownTestSuite() {
    delete peer_;
    delete certificates_;
    delete key_;
    peer_ = nullptr;
  }

  void SetUp() override {
    root_ = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "updater-test";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "install/bin");
    std::ofstream(root_ / "install/bin/orvanta") << "running build";
  }

  // Serves the archive under `name` with a feed offering it as 5.2.2 (1235); the signature is made over
  // `signedBytes` (the archive itself unless a test says otherwise).
  void serve(const std::string& name,
             const std::string& archive,
             std::optional<std::string> signedBytes = {}) {
    ASSERT_TRUE(orvanta::test::putUpdateFile(*peer_, name, archive));
    const std::string feed = orvanta::test::makeFeed(
        *peer_,
        {{"5.2.2", "1235", name, archive.size(), key_->sign(signedBytes.value_or(archive)), "linux", ""},
         {"9.0", "9000", name, archive.size(), key_->sign(archive), "macos", ""},
         {"9.1", "9001", name, archive.size(), key_->sign(archive), "linux", "beta"}});
    ASSERT_TRUE(orvanta::test::putUpdateFile(*peer_, name + ".xml", feed));
    recorder_.feedUrl = peer_->tlsUrl() + "/update/" + name + ".xml";
  }

  std::shared_ptr<Updater> makeUpdater(std::string hostBuild = "1234") {
    UpdaterEnvironment environment;
    environment.mainExecutor = loop_.executor();
    environment.scheduler = scheduler_;
    environment.settings = settings_;
    environment.publicKey = key_->publicKeyBase64();
    environment.stagingRoot = root_ / "staging";
    environment.connection = orvanta::test::pinnedTestConnection(*certificates_);
    auto updater =
        Updater::create({"5.2.1", hostBuild, root_ / "install", {}}, recorder_, recorder_, environment);
    EXPECT_FALSE(updater->start());
    return updater;
  }

  std::string installed() const {
    std::ifstream in(root_ / "install/bin/orvanta");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static inline orvanta::test::PeerProcess* peer_ = nullptr;
  static inline std::string* certificates_ = nullptr;
  static inline orvanta::test::TestSigningKey* key_ = nullptr;
  std::filesystem::path root_;
  orvanta::test::TestMainLoop loop_;
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::shared_ptr<MemorySettings> settings_ = std::make_shared<MemorySettings>();
  Recorder recorder_;
};

TEST_F(UpdaterTest, OffersTheNewestLinuxBuildOfTheDefaultChannelWithTheExtraHeaders) {
  serve("offer.tgz", orvanta::test::makeTarGz({{ArchiveEntry::Kind::file, "bin/orvanta", "new build", ""}}));
  recorder_.choice = UpdateChoice::dismiss;
  auto updater = makeUpdater();
  updater->checkForUpdates();
  ASSERT_TRUE(loop_.runUntil([&] { return recorder_.finished; }));
  ASSERT_TRUE(recorder_.offered);
  EXPECT_EQ(recorder_.offered->buildVersion, "1235");
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"checking", "found", "dismiss"}));
  EXPECT_EQ(installed(), "running build");
  const auto requests = orvanta::test::updateRequests(*peer_);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back()["path"], "/update/offer.tgz.xml");
  EXPECT_EQ(requests.back()["headers"]["client-version"], "5.2.1.1234");
}

// A feed larger than any real one is refused as it arrives, before it is read whole.
TEST_F(UpdaterTest, AnOversizedFeedIsRefused) {
  ASSERT_TRUE(orvanta::test::putUpdateFile(*peer_, "huge.xml", std::string(6u << 20, 'x')));
  recorder_.feedUrl = peer_->tlsUrl() + "/update/huge.xml";
  auto updater = makeUpdater();
  updater->checkForUpdates();
  ASSERT_TRUE(loop_.runUntil([&] { return recorder_.finished; }));
  ASSERT_TRUE(recorder_.aborted);
  EXPECT_EQ(recorder_.aborted->localizedDescription, "The update feed is too large.");
  EXPECT_FALSE(recorder_.offered);
}

TEST_F(UpdaterTest, TheRunningBuildIsNotOffered) {
  serve("same.tgz", orvanta::test::makeTarGz({{ArchiveEntry::Kind::file, "bin/orvanta", "new build", ""}}));
  auto updater = makeUpdater("1235");
  updater->checkForUpdates();
  ASSERT_TRUE(loop_.runUntil([&] { return recorder_.finished; }));
  EXPECT_FALSE(recorder_.offered);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"checking", "not found", "dismiss"}));
}

TEST_F(UpdaterTest, ASignedArchiveIsStagedUnpackedAndSwappedIn) {
  serve("good.tgz", orvanta::test::makeTarGz({buildVersionEntry("1235"),
                                              {ArchiveEntry::Kind::folder, "bin", "", ""},
                                              {ArchiveEntry::Kind::file, "bin/orvanta", "new build", ""}}));
  auto updater = makeUpdater();
  updater->checkForUpdates();
  ASSERT_TRUE(loop_.runUntil([&] { return recorder_.finished; }));
  EXPECT_FALSE(recorder_.aborted) << recorder_.aborted->localizedDescription;
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"checking", "found", "download", "extracting", "ready",
                                                       "installing", "installed", "dismiss"}));
  EXPECT_EQ(installed(), "new build");
  ASSERT_FALSE(recorder_.extraction.empty());
  EXPECT_DOUBLE_EQ(recorder_.extraction.back(), 1.0);
}

TEST_F(UpdaterTest, AnOlderSignedArchiveOfferedAsNewerIsRefused) {
  // The feed says 1235; the signed archive itself is build 1200, or names no build at all.
  const std::vector<std::pair<std::string, std::vector<ArchiveEntry>>> cases = {
      {"older.tgz", {buildVersionEntry("1200"), {ArchiveEntry::Kind::file, "bin/orvanta", "old build", ""}}},
      {"same.tgz", {buildVersionEntry("1234"), {ArchiveEntry::Kind::file, "bin/orvanta", "same build", ""}}},
      {"unnamed.tgz", {{ArchiveEntry::Kind::file, "bin/orvanta", "some build", ""}}},
  };
  for (const auto& [name, entries] : cases) {
    SCOPED_TRACE(name);
    recorder_ = Recorder();
    serve(name, orvanta::test::makeTarGz(entries));
    auto updater = makeUpdater();
    updater->checkForUpdates();
    ASSERT_TRUE(loop_.runUntil([&] { return recorder_.finished; }));
    ASSERT_TRUE(recorder_.aborted);
    EXPECT_EQ(recorder_.aborted->code, UpdateError::Code::notNewerBuild);
    EXPECT_EQ(installed(), "running build");
  }
}

TEST_F(UpdaterTest, OneFlippedByteAbortsWithNothingInstalled) {
  const std::string archive =
      orvanta::test::makeTarGz({{ArchiveEntry::Kind::file, "bin/orvanta", "new build", ""}});
  std::string flipped = archive;
  flipped[flipped.size() / 2] ^= 0x01;
  serve("flipped.tgz", flipped, archive);
  auto updater = makeUpdater();
  updater->checkForUpdates();
  ASSERT_TRUE(loop_.runUntil([&] { return recorder_.finished; }));
  ASSERT_TRUE(recorder_.aborted);
  EXPECT_EQ(recorder_.aborted->code, UpdateError::Code::signatureInvalid);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"checking", "found", "download", "error", "dismiss"}));
  EXPECT_EQ(installed(), "running build");
}

TEST_F(UpdaterTest, SignedArchivesWithEntriesLeadingOutsideAreRefused) {
  const std::vector<std::pair<std::string, ArchiveEntry>> cases = {
      {"climb.tgz", {ArchiveEntry::Kind::file, "../evil", "x", ""}},
      {"abs.tgz", {ArchiveEntry::Kind::file, "/abs", "x", ""}},
      {"link.tgz", {ArchiveEntry::Kind::symlink, "bin/escape", "", "../../../outside"}},
  };
  for (const auto& [name, entry] : cases) {
    SCOPED_TRACE(name);
    recorder_ = Recorder();
    serve(name,
          orvanta::test::makeTarGz({{ArchiveEntry::Kind::file, "bin/orvanta", "new build", ""}, entry}));
    auto updater = makeUpdater();
    updater->checkForUpdates();
    ASSERT_TRUE(loop_.runUntil([&] { return recorder_.finished; }));
    ASSERT_TRUE(recorder_.aborted);
    EXPECT_EQ(recorder_.aborted->code, UpdateError::Code::extractionFailed);
    EXPECT_EQ(installed(), "running build");
    EXPECT_FALSE(std::filesystem::exists(root_ / "staging" / "evil"));
  }
}

TEST_F(UpdaterTest, ManualCheckDuringACycleOnlyFocusesAndBackgroundChecksFollowTheFlag) {
  serve("focus.tgz", orvanta::test::makeTarGz({{ArchiveEntry::Kind::file, "bin/orvanta", "x", ""}}));
  recorder_.choice = UpdateChoice::dismiss;
  auto updater = makeUpdater();
  // Never asked before: the permission request turned automatic checks on.
  EXPECT_TRUE(updater->automaticallyChecksForUpdates());
  updater->checkForUpdates();
  updater->checkForUpdates();
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"checking", "focus"}));
  ASSERT_TRUE(loop_.runUntil([&] { return recorder_.finished; }));

  // The scheduled background check comes after the interval and shows no checking screen.
  recorder_.calls.clear();
  recorder_.finished = false;
  scheduler_->advance(std::chrono::seconds(3600));
  ASSERT_TRUE(loop_.runUntil([&] { return recorder_.finished; }));
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"found", "dismiss"}));
}

}  // namespace
}  // namespace platform::update
