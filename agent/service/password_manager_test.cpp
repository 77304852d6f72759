#include "agent/service/password_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/base64.h"
#include "client/framework/crypto/rsa_key_pair.h"
#include "platform/secrets/fake_secret_store.h"

namespace tarsel {
namespace {

using platform::secrets::FakeSecretStore;

PasswordManager manager(std::string signature, std::shared_ptr<FakeSecretStore> store = nullptr) {
  return PasswordManager(std::move(signature), store ? store : std::make_shared<FakeSecretStore>(),
                         "com.orvanta.OrvantaTarsel", [](std::string_view) {});
}

// Computed independently (Python's hashlib) from the token's definition.
constexpr const char* kSecretHour1 =
    "C63I874tzjA7Kh98gQDdetzSiRhM9fTELbaxy3qEykZfNzovxNayKZ+ZLwOr2Sz4yyvs4tXtHiub8nHoL5TWkQ==";
constexpr const char* kEmptyHour0 =
    "qh14otezxFG/sS5RwEEJ7xLvBjqVnuGEfQAxsWLjvJyiubgLthIoZ4oU0JVvyZjoYc8jB9GcaSuq6YYMq1ETxA==";
constexpr const char* kSecretHourMinus1 =
    "YeTecBJ853gFD1/Brubp2o16tgiO6sRmA1m0SFOHBj7DEckYOjWdzo2h9QBvlNCJGYtE/ut3toecDvoKLJUB4w==";

TEST(PasswordManagerTest, TokensMatchFixedVectorsAndRoundHalfHoursAwayFromZero) {
  auto passwords = manager("SERIAL-1");
  struct Case {
    const char* password;
    double time;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"secret", 3600, kSecretHour1},
      {"secret", 5399, kSecretHour1},
      {"secret", 1800, kSecretHour1},
      {"", 0, kEmptyHour0},
      {"", 1799, kEmptyHour0},
      {"secret", -1800, kSecretHourMinus1},
      {"secret", -5399, kSecretHourMinus1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.password) + " at " + std::to_string(c.time));
    EXPECT_EQ(passwords.token(c.password, c.time), c.expected);
    EXPECT_EQ(passwords.token(c.password, c.time).size(), 88u);
  }
  EXPECT_EQ(passwords.token("secret", 5400), passwords.token("secret", 7200))
      << "one and a half hours is hour 2";
  EXPECT_NE(passwords.token("secret", 5400), kSecretHour1);
  EXPECT_NE(manager("SERIAL-2").token("secret", 3600), kSecretHour1);
}

TEST(PasswordManagerTest, VerifyAcceptsTheNeighbouringHoursOnly) {
  auto passwords = manager("SERIAL-1");
  const double now = 1'700'000'000;
  struct Case {
    double tokenTime;
    bool accepted;
  };
  for (Case c : std::vector<Case>{
           {now, true}, {now + 3600, true}, {now - 3600, true}, {now + 7200, false}, {now - 7200, false}}) {
    SCOPED_TRACE(c.tokenTime - now);
    EXPECT_EQ(passwords.verify("pw", passwords.token("pw", c.tokenTime), now), c.accepted);
  }
  const std::string good = passwords.token("pw", now);
  std::string otherCase = good;
  for (char& ch : otherCase) {
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      ch = std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch) : std::toupper(ch);
      break;
    }
  }
  EXPECT_FALSE(passwords.verify("pw", otherCase, now));
  EXPECT_FALSE(passwords.verify("pw", good.substr(0, 87), now));
  EXPECT_FALSE(passwords.verify("pw", "", now));
  EXPECT_FALSE(passwords.verify("other", good, now));
  EXPECT_TRUE(passwords.verify("", passwords.token("", now), now))
      << "no stored password: the empty text's tokens";
}

TEST(PasswordManagerTest, KeyPairsArePkcs1AndOnlyTheNewestPrivateKeyIsKept) {
  auto store = std::make_shared<FakeSecretStore>();
  auto passwords = manager("S", store);
  EXPECT_FALSE(passwords.hasPrivateKey());
  auto first = passwords.generateKeyPair();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->find('\n'), std::string::npos);
  auto der = orvanta::base64Decode(*first);
  ASSERT_TRUE(der);
  EXPECT_EQ(orvanta::RsaKeyPair::publicKeyBits(*der), 2048);
  const std::string name = PasswordManager::privateKeySecretName("com.orvanta.OrvantaTarsel");
  EXPECT_EQ(name, "com.orvanta.OrvantaTarsel.bg.service");
  auto firstPrivate = store->load(name);
  ASSERT_TRUE(firstPrivate);

  auto second = passwords.generateKeyPair();
  ASSERT_TRUE(second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(store->size(), 1u);
  EXPECT_NE(store->load(name), firstPrivate);
  EXPECT_TRUE(passwords.hasPrivateKey());
}

TEST(PasswordManagerTest, AKeyThatCannotBeKeptGivesNoPublicKey) {
  auto store = std::make_shared<FakeSecretStore>();
  store->setFailStores(true);
  std::vector<std::string> printed;
  PasswordManager passwords("S", store, "com.orvanta.OrvantaTarsel",
                            [&](std::string_view line) { printed.emplace_back(line); });
  EXPECT_EQ(passwords.generateKeyPair(), std::nullopt);
  EXPECT_FALSE(passwords.hasPrivateKey());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].rfind("Private and Public Keys generation error :", 0), 0u);
}

TEST(PasswordManagerTest, DeviceSignatureIsTheSerialElseTheAppSpecificId) {
  EXPECT_EQ(PasswordManager::deviceSignatureOf("C02ABC", "0f1e"), "C02ABC");
  EXPECT_EQ(PasswordManager::deviceSignatureOf(std::nullopt, "0f1e"), "0f1e");
  EXPECT_EQ(PasswordManager::deviceSignatureOf(std::string(), "0f1e"), "0f1e");
  EXPECT_EQ(PasswordManager::deviceSignatureOf(std::nullopt, std::nullopt), "");

  char pattern[] = "/tmp/tarsel-serial-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  struct Case {
    const char* content;
    std::optional<std::string> serial;
  };
  for (const Case& c : std::vector<Case>{{"PF2ABCDE\n", "PF2ABCDE"},
                                         {"  VMware-56 4d \n", "VMware-56 4d"},
                                         {"To Be Filled By O.E.M.\n", std::nullopt},
                                         {"Default string\n", std::nullopt},
                                         {"0000000000\n", std::nullopt},
                                         {"\n", std::nullopt}}) {
    SCOPED_TRACE(c.content);
    std::ofstream(folder / "serial", std::ios::trunc) << c.content;
    EXPECT_EQ(PasswordManager::readHardwareSerial(folder / "serial"), c.serial);
  }
  EXPECT_EQ(PasswordManager::readHardwareSerial(folder / "missing"), std::nullopt);
  std::filesystem::remove_all(folder);
}

TEST(PasswordManagerTest, TheAppSpecificIdIsStableAndIsNotTheMachineId) {
  std::ifstream file("/etc/machine-id");
  std::string machineId;
  if (!std::getline(file, machineId) || machineId.empty())
    GTEST_SKIP() << "this machine has no /etc/machine-id";
  const auto first = PasswordManager::appSpecificMachineId();
  ASSERT_TRUE(first);
  EXPECT_EQ(PasswordManager::appSpecificMachineId(), first);
  EXPECT_EQ(first->size(), 32u);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos) << *first;
  EXPECT_NE(*first, machineId);
}

}  // namespace
}  // namespace tarsel
