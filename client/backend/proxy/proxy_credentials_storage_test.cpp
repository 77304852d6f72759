#include "client/backend/proxy/proxy_credentials_storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/secrets/fake_secret_store.h"
#include "platform/secrets/file_secret_store.h"

namespace orvanta {
namespace {

class ProxyCredentialsStorageTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvanta-proxy-credentials-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::shared_ptr<platform::secrets::FileSecretStore> fileStore() {
    return std::make_shared<platform::secrets::FileSecretStore>(root_ / "store");
  }
  std::filesystem::path root_;
};

TEST_F(ProxyCredentialsStorageTest, ALaterRunFindsTheCredentialOfItsOwnProxyOnly) {
  ProxyCredentialsStorage(fileStore()).store({"proxy.corp", 8080}, {"CORP\\alice", "s3cret"});

  ProxyCredentialsStorage later(fileStore());
  auto found = later.credentials({"proxy.corp", 8080});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->user, "CORP\\alice");
  EXPECT_EQ(found->password, "s3cret");
  EXPECT_FALSE((later.credentials({"proxy.corp", 3128})).has_value());
  EXPECT_FALSE((later.credentials({"other.corp", 8080})).has_value());
  EXPECT_EQ(later.credentialsForHost("proxy.corp")->user, "CORP\\alice");

  // The file store keeps it private to its owner.
  struct stat folder {};
  ASSERT_EQ(::stat((root_ / "store").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  const auto file = root_ / "store" / ProxyCredentialsStorage::secretName("proxy.corp");
  struct stat item {};
  ASSERT_EQ(::stat(file.c_str(), &item), 0);
  EXPECT_EQ(item.st_mode & 0777, 0600u);
  EXPECT_EQ(item.st_uid, ::geteuid());

  // A file others may read is not trusted.
  ::chmod(file.c_str(), 0644);
  EXPECT_FALSE((ProxyCredentialsStorage(fileStore()).credentials({"proxy.corp", 8080})).has_value());
}

TEST_F(ProxyCredentialsStorageTest, MemoryCopyAnswersWithoutAStoreAndUnreadableItemsAreIgnored) {
  ProxyCredentialsStorage memoryOnly(nullptr);
  memoryOnly.store({"10.0.0.1", 3128}, {"bob", "pw"});
  EXPECT_EQ(memoryOnly.credentials({"10.0.0.1", 3128})->user, "bob");
  EXPECT_FALSE((memoryOnly.credentials({"10.0.0.1", 8080})).has_value());

  auto fake = std::make_shared<platform::secrets::FakeSecretStore>();
  fake->store(ProxyCredentialsStorage::secretName("proxy.corp"), "not json");
  EXPECT_FALSE((ProxyCredentialsStorage(fake).credentials({"proxy.corp", 8080})).has_value());
}

TEST(ProxyCredentialsStorageNameTest, HostsBecomePlainSecretNames) {
  EXPECT_EQ(ProxyCredentialsStorage::secretName("proxy.corp-1"), "proxy-credential.proxy.corp-1");
  EXPECT_EQ(ProxyCredentialsStorage::secretName("::1"), "proxy-credential._3a_3a1");
  EXPECT_EQ(ProxyCredentialsStorage::secretName("a_b/.."), "proxy-credential.a_5fb_2f..");
  EXPECT_TRUE(platform::secrets::FileSecretStore::isValidName(ProxyCredentialsStorage::secretName("../x")));
}

}  // namespace
}  // namespace orvanta
