// The keyring store against a real GNOME Keyring: the process runs on its own session bus (dbus-run-session),
// and the test starts the keyring daemon with a new login keyring, unlocked with a test password, in a
// temporary data folder.

#include <string>

#include <gtest/gtest.h>

#include "platform/secrets/secret_store_libsecret.h"
#include "tests/integration/keyring_daemon.h"

namespace platform::secrets {
namespace {

class KeyringSecretStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(daemon_.running()) << "gnome-keyring-daemon did not start";
    store_ = LibsecretSecretStore::connect("Orvanta test");
    ASSERT_NE(store_, nullptr);
  }

  orvanta::test::KeyringDaemon daemon_;
  std::unique_ptr<LibsecretSecretStore> store_;
};

TEST_F(KeyringSecretStoreTest, StoresReplacesReadsAndRemovesByName) {
  EXPECT_EQ(store_->load("com.orvanta.tarsel.bg.service"), std::nullopt);
  ASSERT_TRUE(store_->store("com.orvanta.tarsel.bg.service", "first key"));
  ASSERT_TRUE(store_->store("other", "another secret"));
  ASSERT_TRUE(store_->store("com.orvanta.tarsel.bg.service", "second key"));
  EXPECT_EQ(store_->load("com.orvanta.tarsel.bg.service"), "second key");
  EXPECT_EQ(store_->load("other"), "another secret");

  EXPECT_TRUE(store_->remove("com.orvanta.tarsel.bg.service"));
  EXPECT_EQ(store_->load("com.orvanta.tarsel.bg.service"), std::nullopt);
  EXPECT_EQ(store_->load("other"), "another secret");
  // Nothing left under the name is not a failure.
  EXPECT_TRUE(store_->remove("com.orvanta.tarsel.bg.service"));
}

TEST_F(KeyringSecretStoreTest, ASecretWithAZeroByteIsRefusedRatherThanCut) {
  EXPECT_FALSE(store_->store("cut", std::string_view("abc\0def", 7)));
  EXPECT_EQ(store_->load("cut"), std::nullopt);
}

}  // namespace
}  // namespace platform::secrets
