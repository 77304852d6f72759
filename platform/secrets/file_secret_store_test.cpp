#include "platform/secrets/file_secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform::secrets {
namespace {

namespace fs = std::filesystem;

class FileSecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvanta-secrets-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    base_ = pattern;
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_;
};

TEST_F(FileSecretStoreTest, StoresReplacesAndRemovesPrivately) {
  FileSecretStore store(base_ / "secrets");
  EXPECT_EQ(store.load("key.bg.service"), std::nullopt);
  ASSERT_TRUE(store.store("key.bg.service", "first"));
  ASSERT_TRUE(store.store("key.bg.service", std::string("sec\0ond", 7)));
  EXPECT_EQ(store.load("key.bg.service"), std::string("sec\0ond", 7));

  struct stat info {};
  ASSERT_EQ(::stat((base_ / "secrets").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat((base_ / "secrets" / "key.bg.service").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(base_ / "secrets"), {}), 1) << "no temporary file left";

  EXPECT_TRUE(store.remove("key.bg.service"));
  EXPECT_TRUE(store.remove("key.bg.service"));
  EXPECT_EQ(store.load("key.bg.service"), std::nullopt);
}

TEST_F(FileSecretStoreTest, NamesThatLeaveTheFolderOrHideAreRefused) {
  FileSecretStore store(base_ / "secrets");
  for (const char* name : {"", "../escape", "a/b", ".hidden", "..", "sp ace"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(FileSecretStore::isValidName(name));
    EXPECT_FALSE(store.store(name, "x"));
  }
  EXPECT_FALSE(fs::exists(base_ / "escape"));
}

TEST_F(FileSecretStoreTest, LinksAndReadableFilesAreNotUsed) {
  FileSecretStore store(base_ / "secrets");
  ASSERT_TRUE(store.store("a", "kept"));
  { std::ofstream(base_ / "planted") << "planted"; }
  fs::create_symlink(base_ / "planted", base_ / "secrets" / "linked");
  EXPECT_EQ(store.load("linked"), std::nullopt);
  ASSERT_TRUE(store.store("linked", "new"));
  std::ifstream planted(base_ / "planted");
  std::string content((std::istreambuf_iterator<char>(planted)), {});
  EXPECT_EQ(content, "planted") << "the link is replaced, its target untouched";

  ASSERT_EQ(::chmod((base_ / "secrets" / "a").c_str(), 0644), 0);
  EXPECT_EQ(store.load("a"), std::nullopt);

  // A folder put there as a link is not used.
  fs::create_directory(base_ / "real");
  fs::create_symlink(base_ / "real", base_ / "linkfolder");
  FileSecretStore linked(base_ / "linkfolder");
  EXPECT_FALSE(linked.store("a", "x"));
  EXPECT_TRUE(fs::is_empty(base_ / "real"));
}

}  // namespace
}  // namespace platform::secrets
