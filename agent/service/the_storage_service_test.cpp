#include "agent/service/the_storage_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agent/service/storage_encrypt_decrypt.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using orvanta::LoggerVerbosity;

std::string storageServiceReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, std::string_view bytes, mode_t mode = 0600) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  ::chmod(path.c_str(), mode);
}

std::string xmlPlist(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, value] : entries)
    xml += "<key>" + key + "</key>\n" + value + "\n";
  return xml + "</dict>\n</plist>\n";
}

std::string str(std::string_view text) {
  return "<string>" + std::string(text) + "</string>";
}

class StorageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarsel-storage-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<TheStorageService> make() {
    TheStorageService::Options options;
    options.folder = folder_;
    options.log = [this](LoggerVerbosity verbosity, std::string line) {
      std::lock_guard lock(linesMutex_);
      lines_.push_back({verbosity, std::move(line)});
    };
    options.standardOutput = [this](std::string_view line) { standardOutput_.emplace_back(line); };
    return std::make_unique<TheStorageService>(std::move(options));
  }

  fs::path file() const { return folder_ / "Config.plist"; }
  std::optional<ConfigDictionary> onDisk() const {
    return config_plist::read(storageServiceReadFile(file()));
  }
  bool logged(LoggerVerbosity verbosity, std::string_view part) const {
    for (const auto& [level, line] : lines_) {
      if (level == verbosity && line.find(part) != std::string::npos)
        return true;
    }
    return false;
  }
  std::string allLines() const {
    std::string all;
    for (const auto& entry : lines_)
      all += entry.second + "\n";
    return all;
  }

  fs::path folder_;
  std::mutex linesMutex_;
  std::vector<std::pair<LoggerVerbosity, std::string>> lines_;
  std::vector<std::string> standardOutput_;
};

TEST_F(StorageFixture, NoFileGivesTheDefaultsAndAFileReplacesThemEntirely) {
  auto storage = make();
  EXPECT_EQ(storage->get(StorageKey::hideUI), "true");
  EXPECT_EQ(storage->get(StorageKey::authMode), "noauth");
  EXPECT_EQ(storage->get(StorageKey::enableLog), "false");
  EXPECT_EQ(storage->get(StorageKey::uploadLog), "false");
  EXPECT_EQ(storage->get(StorageKey::groupKey), std::nullopt);
  EXPECT_EQ(storage->config().size(), 13u);
  EXPECT_EQ(storage->config().count("password"), 0u);
  EXPECT_FALSE(fs::exists(file())) << "loading alone writes nothing";

  writeFile(file(), xmlPlist({{"groupKey", str("G-1")}}));
  auto fromFile = make();
  EXPECT_EQ(fromFile->get(StorageKey::groupKey), "G-1");
  EXPECT_EQ(fromFile->get(StorageKey::hideUI), std::nullopt) << "no merge with the defaults";
  EXPECT_EQ(fromFile->get(StorageKey::authMode), std::nullopt);
}

TEST_F(StorageFixture, XmlIsReadBinaryWrittenAndUnknownKeysSurvive) {
  writeFile(file(), xmlPlist({{"label", str("desk")}, {"futureKey", str("kept")}}));
  auto storage = make();
  storage->set("a b", StorageKey::tags);

  const std::string bytes = storageServiceReadFile(file());
  EXPECT_EQ(bytes.substr(0, 8), "bplist00");
  auto disk = onDisk();
  ASSERT_TRUE(disk);
  EXPECT_EQ((*disk)["futureKey"], "kept");
  EXPECT_EQ((*disk)["label"], "desk");
  EXPECT_EQ((*disk)["tags"], "a b");

  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(StorageFixture, EmptyTextReadsAsAbsentButIsWrittenAndRemoveDeletesTheKey) {
  auto storage = make();
  storage->set("", StorageKey::sessionCode);
  EXPECT_EQ(storage->get(StorageKey::sessionCode), std::nullopt);
  EXPECT_EQ(onDisk()->count("sessionCode"), 1u);
  storage->set("123", StorageKey::sessionCode);
  storage->remove(StorageKey::sessionCode);
  EXPECT_EQ(onDisk()->count("sessionCode"), 0u);
  storage->set(std::nullopt, StorageKey::label);
  EXPECT_EQ(onDisk()->count("label"), 0u);
}

TEST_F(StorageFixture, FilesThatAreNotTrustedOrNotADictionaryOfTextsGiveTheDefaults) {
  struct Case {
    const char* name;
    std::string content;
    mode_t mode;
    bool setAsideAsDamaged;
  };
  const std::vector<Case> cases = {
      {"number value", xmlPlist({{"label", "<integer>4</integer>"}}), 0600, true},
      {"truth value", xmlPlist({{"hideUI", "<true/>"}}), 0600, true},
      {"array root", "<plist version=\"1.0\"><array><string>x</string></array></plist>", 0600, true},
      {"not a property list", "hello", 0600, true},
      {"empty file", "", 0600, true},
      {"name that is not UTF-8", xmlPlist({{"hide\xd0I", str("true")}}), 0600, true},
      {"text that is not UTF-8", xmlPlist({{"label", str("caf\xe9")}}), 0600, true},
      // A binary list whose name holds a zero byte (found by fuzzing: the library aborted on it).
      {"name with a zero byte",
       std::string(
           "\x62\x70\x6c\x69\x73\x74\x30\x30\xd3\x01\x02\x03\x04\x05\x06\x59\x65\x6e\x61\x62\x6c\x65\x4c\x68"
           "\x69\x64\x65\x55\x49\x75\x00\x00\x00\x65\x79\x58\x67\x9d\x6f\x75\x70\x4b\x65\x79\x54\x74\x72\x75"
           "\x65\x51\x78\x51\x47\x08\x0f\x19\x23\x2c\x31\x33\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00"
           "\x00\x00\x00\x07\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x35",
           92),
       0600, true},
      {"group-writable", xmlPlist({{"label", str("x")}}), 0620, false},
      {"others-writable", xmlPlist({{"label", str("x")}}), 0602, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_ / "Config.plist.damaged");
    writeFile(file(), c.content, c.mode);
    lines_.clear();
    auto storage = make();
    EXPECT_EQ(storage->config(), TheStorageService::defaults());
    EXPECT_TRUE(logged(LoggerVerbosity::error, "Config.plist")) << allLines();
    EXPECT_EQ(fs::exists(folder_ / "Config.plist.damaged"), c.setAsideAsDamaged);
    if (c.setAsideAsDamaged) {
      EXPECT_EQ(storageServiceReadFile(folder_ / "Config.plist.damaged"), c.content);
    }

    storage->set("new", StorageKey::label);
    auto disk = onDisk();
    ASSERT_TRUE(disk);
    EXPECT_EQ((*disk)["label"], "new");
    EXPECT_EQ((*disk)["hideUI"], "true");
    fs::remove(file());
  }
}

TEST_F(StorageFixture, ALinkIsNotFollowedOnReadNorOnWrite) {
  const fs::path elsewhere = folder_ / "elsewhere.plist";
  const std::string planted = xmlPlist({{"groupKey", str("planted")}});
  writeFile(elsewhere, planted);
  fs::create_symlink(elsewhere, file());

  auto storage = make();
  EXPECT_EQ(storage->get(StorageKey::groupKey), std::nullopt);
  EXPECT_TRUE(logged(LoggerVerbosity::error, "is a link"));
  storage->set("x", StorageKey::label);
  EXPECT_EQ(storageServiceReadFile(elsewhere), planted) << "the write replaces the link, never its target";
  EXPECT_FALSE(fs::is_symlink(file()));
}

TEST_F(StorageFixture, AFileOfAnotherUserIsNotRead) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to give the file away";
  writeFile(file(), xmlPlist({{"groupKey", str("theirs")}}));
  ASSERT_EQ(::chown(file().c_str(), 65534, 65534), 0);
  auto storage = make();
  EXPECT_EQ(storage->get(StorageKey::groupKey), std::nullopt);
  EXPECT_TRUE(logged(LoggerVerbosity::error, "belongs to another user"));
}

TEST_F(StorageFixture, SecretsAreLoggedByNameOnly) {
  auto storage = make();
  storage->set("G-secret-key", StorageKey::groupKey);
  storage->setEncrypted("hunter2", StorageKey::password);
  storage->set("desk", StorageKey::label);
  EXPECT_TRUE(logged(LoggerVerbosity::info, "Set groupKey"));
  EXPECT_TRUE(logged(LoggerVerbosity::info, "Set password"));
  EXPECT_TRUE(logged(LoggerVerbosity::info, "Set label=desk"));
  const std::string all = allLines();
  EXPECT_EQ(all.find("G-secret-key"), std::string::npos);
  EXPECT_EQ(all.find("hunter2"), std::string::npos);
  EXPECT_EQ(all.find(storage->config()["password"]), std::string::npos);
}

TEST_F(StorageFixture, AClearPasswordIsReturnedAndProtectedOnce) {
  writeFile(file(), xmlPlist({{"uuid", str("U-1")}, {"password", str("by hand")}}));
  auto storage = make();
  EXPECT_EQ(storage->getDecrypted(StorageKey::password), "by hand");
  const std::string stored = onDisk()->at("password");
  EXPECT_NE(stored, "by hand");
  EXPECT_TRUE(StorageEncryptDecrypt::hasProtectedShape(stored));

  EXPECT_EQ(storage->getDecrypted(StorageKey::password), "by hand");
  EXPECT_EQ(onDisk()->at("password"), stored) << "protected once, not again at every read";

  auto reloaded = make();
  EXPECT_EQ(reloaded->getDecrypted(StorageKey::password), "by hand");
}

TEST_F(StorageFixture, AProtectedValueThatDoesNotOpenIsNeverThePassword) {
  auto sealedUnderOther = StorageEncryptDecrypt::encrypt("secret", "other-uuid");
  ASSERT_TRUE(sealedUnderOther);
  writeFile(file(), xmlPlist({{"uuid", str("U-1")}, {"password", str(*sealedUnderOther)}}));
  auto storage = make();
  EXPECT_EQ(storage->getDecrypted(StorageKey::password), std::nullopt);
  EXPECT_TRUE(logged(LoggerVerbosity::warning, "must be set again"));
  EXPECT_EQ(storage->config()["password"], *sealedUnderOther) << "left as it is, not sealed again";
}

TEST_F(StorageFixture, APasswordSetBeforeOrAfterANewUuidStaysReadable) {
  auto storage = make();
  // Before any identifier: keyed by the empty text.
  storage->setEncrypted("pw-1", StorageKey::password);
  EXPECT_TRUE(std::holds_alternative<std::optional<std::string>>(
      StorageEncryptDecrypt::decrypt(storage->config()["password"], "")));
  storage->set("U-FIRST", StorageKey::uuid);
  EXPECT_EQ(storage->getDecrypted(StorageKey::password), "pw-1");
  storage->set("U-SECOND", StorageKey::uuid);
  EXPECT_EQ(storage->getDecrypted(StorageKey::password), "pw-1");

  storage->setEncrypted("pw-2", StorageKey::password);
  auto reloaded = make();
  EXPECT_EQ(reloaded->get(StorageKey::uuid), "U-SECOND");
  EXPECT_EQ(reloaded->getDecrypted(StorageKey::password), "pw-2");
  auto opened = StorageEncryptDecrypt::decrypt(reloaded->config()["password"], "U-SECOND");
  ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(opened));
  EXPECT_EQ(std::get<std::optional<std::string>>(opened), "pw-2");
}

TEST_F(StorageFixture, NoPasswordGivesNone) {
  auto storage = make();
  EXPECT_EQ(storage->getDecrypted(StorageKey::password), std::nullopt);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(StorageFixture, SetFromSeveralThreadsKeepsEveryValueAndAReadableFile) {
  auto storage = make();
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const StorageKey keys[] = {StorageKey::label, StorageKey::tags, StorageKey::sessionCode,
                                 StorageKey::sessionTimeout};
      for (int i = 0; i < kRounds; ++i) {
        storage->set(std::to_string(t) + "-" + std::to_string(i), keys[t]);
        (void)storage->get(keys[(t + 1) % kThreads]);
        if (t == 0)
          (void)storage->getDecrypted(StorageKey::password);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  auto disk = onDisk();
  ASSERT_TRUE(disk);
  EXPECT_EQ((*disk)["label"], "0-24");
  EXPECT_EQ((*disk)["tags"], "1-24");
  EXPECT_EQ((*disk)["sessionCode"], "2-24");
  EXPECT_EQ((*disk)["sessionTimeout"], "3-24");
}

}  // namespace
}  // namespace tarsel
