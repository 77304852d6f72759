#include "platform/secrets/deferred_secret_store.h"

#include <future>

#include <gtest/gtest.h>

#include "platform/secrets/fake_secret_store.h"

namespace platform::secrets {
namespace {

using namespace std::chrono_literals;

// The keyring's answer, held back until the test gives it.
class HeldConnect {
 public:
  DeferredSecretStore::Connect connect() {
    return [this] { return answer_.get_future().get(); };
  }
  void answer(std::shared_ptr<SecretStore> store) { answer_.set_value(std::move(store)); }

 private:
  std::promise<std::shared_ptr<SecretStore>> answer_;
};

TEST(DeferredSecretStoreTest, CallsWaitForTheKeyringThenUseIt) {
  HeldConnect keyring;
  std::promise<bool> told;
  DeferredSecretStore store(keyring.connect(), [&](bool available) { told.set_value(available); });
  EXPECT_EQ(store.available(), std::nullopt);

  auto pending = std::async(std::launch::async, [&] { return store.store("key", "secret"); });
  // Still waiting for the keyring (this wait is long only when the store does not wait).
  EXPECT_EQ(pending.wait_for(100ms), std::future_status::timeout);

  auto fake = std::make_shared<FakeSecretStore>();
  keyring.answer(fake);
  EXPECT_TRUE(pending.get());
  EXPECT_TRUE(told.get_future().get());
  EXPECT_EQ(store.available(), true);
  EXPECT_EQ(fake->load("key"), "secret");
  EXPECT_EQ(store.load("key"), "secret");
  EXPECT_TRUE(store.remove("key"));
  EXPECT_EQ(fake->load("key"), std::nullopt);
}

TEST(DeferredSecretStoreTest, WithoutAKeyringEveryCallFails) {
  HeldConnect keyring;
  std::promise<bool> told;
  DeferredSecretStore store(keyring.connect(), [&](bool available) { told.set_value(available); });
  auto pending = std::async(std::launch::async, [&] { return store.load("key"); });
  keyring.answer(nullptr);
  EXPECT_EQ(pending.get(), std::nullopt);
  EXPECT_FALSE(told.get_future().get());
  EXPECT_EQ(store.available(), false);
  EXPECT_FALSE(store.store("key", "secret"));
  EXPECT_FALSE(store.remove("key"));
  EXPECT_EQ(store.wait(), nullptr);
}

}  // namespace
}  // namespace platform::secrets
