#include "client/framework/storage/the_storage_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

constexpr const char* kApp = "appStorage.json";
constexpr const char* kSession = "sessionStorage.json";

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

class TheStorageServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvanta-storage-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<TheStorageService> makeService(StorageFile::BeforeRename hook = {}) {
    return std::make_unique<TheStorageService>(kApp, kSession,
                                               TheStorageService::Options{dir_, std::move(hook)});
  }

  fs::path app() const { return dir_ / kApp; }
  fs::path session() const { return dir_ / kSession; }

  fs::path dir_;
};

TEST_F(TheStorageServiceTest, FirstStartWritesEmptyStoresPrivately) {
  makeService().reset();
  EXPECT_EQ(readFile(app()), "{\n  \"version\": \"0.0.1\"\n}");
  EXPECT_EQ(readFile(session()), "{}");
  for (const auto& file : {app(), session()})
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TheStorageServiceTest, FilesHoldExactBytesAfterSetsAndRemoves) {
  {
    auto storage = makeService();
    storage->setSessionValue("s1", SessionStorageKey::confirmConsent, true);
    storage->setSessionValue("s1", SessionStorageKey::selectedStreamingScreen, uint32_t{2});
    storage->setSessionValue("", SessionStorageKey::statusMessages,
                             std::vector<std::string>{"10:00:00.000 a"});
    storage->setSessionValue("s2", "upload.txt", std::string("file:///tmp/upload.txt"));
    storage->removeSessionValue("s1", SessionStorageKey::selectedStreamingScreen);
    storage->removeSession("s2");
    storage->removeSessionValue("no such session", "confirm_consent");
    storage->setAppStorageValue("InstallUpdateAfterSessionEnds", true);
    storage->setAppStorageValue("IgnoreCertificationWarningForSessions",
                                std::vector<std::string>{"123", "abc"});
    storage->removeAppStorageValue("InstallUpdateAfterSessionEnds");
  }
  EXPECT_EQ(readFile(session()),
            R"({"s1":{"confirm_consent":"dHJ1ZQ=="},"":{"status_messages":"WyIxMDowMDowMC4wMDAgYSJd"}})");
  EXPECT_EQ(readFile(app()),
            "{\n  \"version\": \"0.0.1\",\n  \"IgnoreCertificationWarningForSessions\": [\n    \"123\",\n"
            "    \"abc\"\n  ]\n}");

  // The next start stamps every session it loaded with the plain bytes of "0.0.1".
  {
    auto storage = makeService();
    EXPECT_EQ(storage->sessionValue<bool>("s1", SessionStorageKey::confirmConsent), true);
    EXPECT_EQ(storage->sessionValue<std::vector<std::string>>("", SessionStorageKey::statusMessages),
              std::vector<std::string>{"10:00:00.000 a"});
    EXPECT_EQ(storage->sessionValueJSONText("s1", "version"), "0.0.1");
    // Not JSON, so not a text either.
    EXPECT_EQ(storage->sessionValue<std::string>("s1", "version"), std::nullopt);
  }
  EXPECT_EQ(readFile(session()),
            R"({"s1":{"confirm_consent":"dHJ1ZQ==","version":"MC4wLjE="},)"
            R"("":{"status_messages":"WyIxMDowMDowMC4wMDAgYSJd","version":"MC4wLjE="}})");
}

TEST_F(TheStorageServiceTest, ReadsFilesWrittenByHand) {
  writeFile(app(), R"({"version": "0.0.0", "ScreenSharingPermissionsStartDate": "2026-12-16T04:00:00Z",
                       "IgnoreCertificationWarningForSessions": ["42"], "InstallUpdateAfterSessionEnds": false})");
  writeFile(session(), R"({"abc": {"confirm_consent": "dHJ1ZQ==", "selected_streaming_screen": "Mw==",
                                    "client_paused_session": "ZmFsc2U="}})");
  {
    auto storage = makeService();
    EXPECT_EQ(storage->sessionValue<bool>("abc", SessionStorageKey::confirmConsent), true);
    EXPECT_EQ(storage->sessionValue<uint32_t>("abc", SessionStorageKey::selectedStreamingScreen), 3u);
    EXPECT_EQ(storage->sessionValue<bool>("abc", SessionStorageKey::clientPausedSession), false);
    EXPECT_EQ(storage->sessionValue<bool>("other", SessionStorageKey::confirmConsent), std::nullopt);
    EXPECT_EQ(storage->appStorageValue<std::string>("ScreenSharingPermissionsStartDate"),
              "2026-12-16T04:00:00Z");
    EXPECT_EQ(storage->appStorageValue<std::vector<std::string>>("IgnoreCertificationWarningForSessions"),
              std::vector<std::string>{"42"});
    EXPECT_EQ(storage->appStorageValue<bool>("InstallUpdateAfterSessionEnds"), false);
    EXPECT_EQ(storage->appStorageValue<std::string>("version"), "0.0.1");
  }
  // Other members survive the start-up save, in their order; only the version changes.
  EXPECT_EQ(
      readFile(app()),
      "{\n  \"version\": \"0.0.1\",\n  \"ScreenSharingPermissionsStartDate\": \"2026-12-16T04:00:00Z\",\n"
      "  \"IgnoreCertificationWarningForSessions\": [\n    \"42\"\n  ],\n"
      "  \"InstallUpdateAfterSessionEnds\": false\n}");
}

TEST_F(TheStorageServiceTest, GettersAreStrictAboutTypes) {
  auto storage = makeService();
  storage->setSessionValue("s", "flag", true);
  storage->setSessionValue("s", "number", -1);
  storage->setSessionValue("s", "fraction", 7.5);
  storage->setAppStorageValue("text", std::string("1"));

  EXPECT_EQ(storage->sessionValue<std::string>("s", "flag"), std::nullopt);
  EXPECT_EQ(storage->sessionValue<int>("s", "flag"), std::nullopt);
  EXPECT_EQ(storage->sessionValue<uint32_t>("s", "number"), std::nullopt);
  EXPECT_EQ(storage->sessionValue<int>("s", "number"), -1);
  EXPECT_EQ(storage->sessionValue<uint32_t>("s", "fraction"), std::nullopt);
  EXPECT_EQ(storage->sessionValue<double>("s", "fraction"), 7.5);
  EXPECT_EQ(storage->appStorageValue<bool>("text"), std::nullopt);
  EXPECT_EQ(storage->appStorageValue<std::string>("missing"), std::nullopt);
}

TEST_F(TheStorageServiceTest, ValueWithoutJSONFormIsLoggedAndNotStored) {
  test::LogCapture capture;
  {
    auto storage = makeService();
    storage->setSessionValue("s", "k", true);
    storage->setSessionValue("s", "k", std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(capture.waitFor("StorageService", "Failed to encode value for key: k"));
    EXPECT_EQ(storage->sessionValue<bool>("s", "k"), true);
  }
  EXPECT_EQ(readFile(session()), R"({"s":{"k":"dHJ1ZQ=="}})");
}

TEST_F(TheStorageServiceTest, UndecodableFileIsKeptAsCorruptAndStoreStartsEmpty) {
  struct Case {
    const char* file;
    std::string contents;
    std::string emptyStore;
  };
  const std::string emptyApp = "{\n  \"version\": \"0.0.1\"\n}";
  // Valid JSON, but writing it back would overflow the stack at every start.
  const std::string deep =
      R"({"version": "0.0.1", "v": )" + std::string(200'000, '[') + std::string(200'000, ']') + "}";
  const std::vector<Case> cases = {
      {kSession, R"({"abc":{"confirm_consent":"dHJ1)", "{}"},      // truncated
      {kSession, "", "{}"},                                        // empty
      {kSession, R"({"abc":{"confirm_consent":"@@@@"}})", "{}"},   // not Base64
      {kSession, R"({"abc":{"confirm_consent":true}})", "{}"},     // not a text
      {kSession, R"({"abc":["dHJ1ZQ=="]})", "{}"},                 // not an object
      {kApp, R"({"version": "0.0.1", "InstallUpdate)", emptyApp},  // truncated
      {kApp, "[\"version\"]", emptyApp},                           // not an object
      {kApp, "\xff\xfe", emptyApp},                                // not JSON
      {kApp, deep, emptyApp},                                      // nested too deeply
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.contents.substr(0, 80));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    writeFile(dir_ / c.file, c.contents);
    test::LogCapture capture;
    {
      auto storage = makeService();
      EXPECT_EQ(storage->sessionValue<bool>("abc", SessionStorageKey::confirmConsent), std::nullopt);
    }
    EXPECT_EQ(readFile(dir_ / (std::string(c.file) + ".corrupt")), c.contents);
    EXPECT_EQ(readFile(dir_ / c.file), c.emptyStore);
    EXPECT_TRUE(capture.waitForContaining("StorageService", std::string("Kept ") + c.file + " as "));
    if (std::string(c.file) == kSession) {
      EXPECT_TRUE(capture.waitFor("StorageService", "Failed to decode session storage."));
    }
  }
}

TEST_F(TheStorageServiceTest, CrashBetweenWriteAndRenameLeavesOldFile) {
  {
    auto storage = makeService();
    storage->setSessionValue("s", SessionStorageKey::confirmConsent, true);
    storage->setAppStorageValue("InstallUpdateAfterSessionEnds", true);
  }
  const std::string oldSession = readFile(session());
  const std::string oldApp = readFile(app());
  ASSERT_EQ(oldSession, R"({"s":{"confirm_consent":"dHJ1ZQ=="}})");

  std::atomic<int> crashes{0};
  {
    // Every write of this run stops right before its rename, as a crash at that point would.
    auto storage = makeService([&](const fs::path&) {
      ++crashes;
      return false;
    });
    storage->setSessionValue("s", SessionStorageKey::confirmConsent, false);
    storage->setAppStorageValue("InstallUpdateAfterSessionEnds", false);
    storage->removeAppStorageValue("unrelated");
  }
  EXPECT_GE(crashes.load(), 4);
  EXPECT_EQ(readFile(session()), oldSession);
  EXPECT_EQ(readFile(app()), oldApp);

  auto storage = makeService();
  EXPECT_EQ(storage->sessionValue<bool>("s", SessionStorageKey::confirmConsent), true);
  EXPECT_EQ(storage->appStorageValue<bool>("InstallUpdateAfterSessionEnds"), true);
}

TEST_F(TheStorageServiceTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kValues = 25;
  {
    auto storage = makeService();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&storage, t] {
        for (int i = 0; i < kValues; ++i) {
          const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
          storage->setSessionValue("session-" + std::to_string(i % 3), key, uint32_t(t * 1000 + i));
          storage->setAppStorageValue(key, std::to_string(i));
          // A getter right after a setter, on the same thread, sees the value.
          EXPECT_EQ(storage->appStorageValue<std::string>(key), std::to_string(i));
        }
      });
    }
    for (auto& thread : threads)
      thread.join();
  }
  auto storage = makeService();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kValues; ++i) {
      const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
      EXPECT_EQ(storage->sessionValue<uint32_t>("session-" + std::to_string(i % 3), key),
                uint32_t(t * 1000 + i));
      EXPECT_EQ(storage->appStorageValue<std::string>(key), std::to_string(i));
    }
  }
}

TEST_F(TheStorageServiceTest, GetterOnAnotherThreadSeesEarlierSet) {
  auto storage = makeService();
  storage->setSessionValue("s", SessionStorageKey::clientPausedSession, true);
  std::optional<bool> seen;
  std::thread reader(
      [&] { seen = storage->sessionValue<bool>("s", SessionStorageKey::clientPausedSession); });
  reader.join();
  EXPECT_EQ(seen, true);
}

TEST_F(TheStorageServiceTest, LinkedFileIsNeitherReadNorWritten) {
  const fs::path elsewhere = dir_ / "elsewhere.json";
  const std::string secret = R"({"abc":{"confirm_consent":"dHJ1ZQ=="}})";
  writeFile(elsewhere, secret);
  fs::create_symlink(elsewhere, session());

  test::LogCapture capture;
  {
    auto storage = makeService();
    EXPECT_EQ(storage->sessionValue<bool>("abc", SessionStorageKey::confirmConsent), std::nullopt);
    storage->setSessionValue("abc", SessionStorageKey::confirmConsent, false);
    EXPECT_EQ(storage->sessionValue<bool>("abc", SessionStorageKey::confirmConsent), false);
  }
  EXPECT_TRUE(capture.waitFor("StorageService", "Not using sessionStorage.json: it is a symbolic link."));
  EXPECT_TRUE(fs::is_symlink(session()));
  EXPECT_EQ(readFile(elsewhere), secret);
  EXPECT_FALSE(fs::exists(dir_ / (std::string(kSession) + ".corrupt")));
}

TEST_F(TheStorageServiceTest, FileOfAnotherUserIsNeitherReadNorWritten) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to give a file to another user";
  const std::string theirs = R"({"version": "0.0.1", "InstallUpdateAfterSessionEnds": true})";
  writeFile(app(), theirs);
  ASSERT_EQ(chown(app().c_str(), 65534, 65534), 0);

  test::LogCapture capture;
  {
    auto storage = makeService();
    EXPECT_EQ(storage->appStorageValue<bool>("InstallUpdateAfterSessionEnds"), std::nullopt);
    storage->setAppStorageValue("InstallUpdateAfterSessionEnds", false);
  }
  EXPECT_TRUE(capture.waitFor("StorageService", "Not using appStorage.json: it is owned by another user."));
  EXPECT_EQ(readFile(app()), theirs);
}

TEST_F(TheStorageServiceTest, DefaultFolderIsTheSharedSupportDirectory) {
  auto storage = std::make_unique<TheStorageService>("test-app.json", "test-session.json");
  storage->setAppStorageValue("key", true);
  EXPECT_EQ(storage->appStorageValue<bool>("key"), true);
  const fs::path folder = storage->appFileURL().parent_path();
  EXPECT_EQ(folder.filename(), "OrvantaSupport");
  storage.reset();
  EXPECT_TRUE(fs::exists(folder / "test-app.json"));
  fs::remove(folder / "test-app.json");
  fs::remove(folder / "test-session.json");
}

TEST(TheStorageServiceDeathTest, StopsWithoutSharedDirectory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        // A base below a regular file can never hold the support folder.
        const fs::path blocker = fs::temp_directory_path() / ("orvanta-blocker-" + std::to_string(getpid()));
        writeFile(blocker, "x");
        setenv("ORVANTA_SHARED_BASE", (blocker / "base").c_str(), 1);
        TheStorageService storage(kApp, kSession);
      },
      "Failed to get shared directory path.");
}

}  // namespace
}  // namespace orvanta
