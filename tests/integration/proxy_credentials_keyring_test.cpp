// Proxy credentials in the desktop keyring: a real GNOME Keyring on a private session bus (dbus-run-session),
// started with a new login keyring unlocked from standard input in a temporary data folder. A credential stored
// by one run is found by the next, for its own proxy only.

#include <string>

#include <gtest/gtest.h>

#include "client/backend/proxy/proxy_credentials_storage.h"
#include "platform/secrets/secret_store_libsecret.h"
#include "tests/integration/keyring_daemon.h"

namespace orvanta {
namespace {

TEST(ProxyCredentialsKeyringTest, ALaterRunFindsTheStoredCredentialInTheKeyring) {
  orvanta::test::KeyringDaemon daemon;
  ASSERT_TRUE(daemon.running()) << "gnome-keyring-daemon did not start";
  {
    auto keyring = platform::secrets::LibsecretSecretStore::connect("Orvanta proxy test");
    ASSERT_NE(keyring, nullptr);
    ProxyCredentialsStorage first(std::shared_ptr<platform::secrets::SecretStore>(std::move(keyring)));
    first.store({"proxy.corp", 8080}, {"CORP\\alice", "s3cret"});
  }
  auto keyring = platform::secrets::LibsecretSecretStore::connect("Orvanta proxy test");
  ASSERT_NE(keyring, nullptr);
  ProxyCredentialsStorage later(std::shared_ptr<platform::secrets::SecretStore>(std::move(keyring)));
  auto found = later.credentials({"proxy.corp", 8080});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->user, "CORP\\alice");
  EXPECT_EQ(found->password, "s3cret");
  EXPECT_FALSE(later.credentials({"proxy.corp", 3128}).has_value());
  EXPECT_EQ(later.credentialsForHost("proxy.corp")->user, "CORP\\alice");
  EXPECT_FALSE(later.credentialsForHost("other.corp").has_value());
}

}  // namespace
}  // namespace orvanta
