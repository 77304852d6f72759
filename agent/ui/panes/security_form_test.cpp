#include "agent/ui/panes/security_form.h"

#include <gtest/gtest.h>

#include <optional>

#include "agent/ui/panes/fake_pane_services.h"

namespace tarsel {
namespace {

struct Stored {
  std::optional<std::string> mode;
  std::optional<std::string> password;
};

void store(FakePaneServices& services, const Stored& stored) {
  if (stored.mode)
    services.plain[StorageKey::authMode] = *stored.mode;
  if (stored.password)
    services.encrypted[StorageKey::password] = *stored.password;
}

TEST(SecurityFormTest, LoadingAndTheSaveButton) {
  struct Case {
    const char* name;
    Stored stored;
    std::string method;
    std::string password;
    bool fieldEnabled;
    bool missing;
    bool saveEnabled;
  };
  const Case cases[] = {
      {"fresh configuration", {}, "None", "", false, false, false},
      {"noauth with a leftover password", {"noauth", "old"}, "None", "", false, false, true},
      {"password stored", {"password", " secret "}, "Password", " secret ", true, false, false},
      {"native with a password", {"native", "pw"}, "Password", "pw", true, false, true},
      {"native without a password", {"native", std::nullopt}, "None", "", false, false, true},
      {"password mode, empty password", {"password", ""}, "None", "", false, false, true},
      {"unknown mode with a password", {"other", "pw"}, "Password", "pw", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePaneServices services;
    store(services, c.stored);
    SecurityForm form(services);
    form.load();
    EXPECT_EQ(form.selectedAuthMethod(), c.method);
    EXPECT_EQ(form.password(), c.password);
    EXPECT_EQ(form.passwordFieldEnabled(), c.fieldEnabled);
    EXPECT_EQ(form.isPasswordMissing(), c.missing);
    EXPECT_EQ(form.saveEnabled(), c.saveEnabled);
    EXPECT_TRUE(services.writes.empty() && services.encryptedWrites.empty()) << "loading stores nothing";
  }
}

TEST(SecurityFormTest, EditingThePassword) {
  struct Case {
    const char* typed;
    bool missing;
    bool saveEnabled;
  };
  // From a fresh configuration with "Password" chosen.
  const Case cases[] = {
      {"", true, false},   {" ", true, false}, {"\u00a0\n", true, false},
      {" a", false, true}, {"a", false, true},
  };
  for (const auto& c : cases) {
    FakePaneServices services;
    SecurityForm form(services);
    form.load();
    form.selectMethod("Password");
    form.setPassword(c.typed);
    EXPECT_EQ(form.isPasswordMissing(), c.missing) << c.typed;
    EXPECT_EQ(form.saveEnabled(), c.saveEnabled) << c.typed;
  }
}

TEST(SecurityFormTest, Saving) {
  struct Case {
    const char* name;
    Stored stored;
    std::string method;
    std::string password;
    std::optional<std::string> storedMode;      // written mode; none: nothing written
    std::optional<std::string> storedPassword;  // written (encrypted) password
    std::optional<std::string> toast;
  };
  const std::string message(SecurityForm::kEmptyPasswordMessage);
  const Case cases[] = {
      {"password kept with its spaces", {}, "Password", "  pw  ", "password", "  pw  ", std::nullopt},
      {"back to None", {"password", "pw"}, "None", "pw", "noauth", "", std::nullopt},
      {"blank password", {"noauth", std::nullopt}, "Password", " \t", std::nullopt, std::nullopt, message},
      {"empty password", {}, "Password", "", std::nullopt, std::nullopt, message},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePaneServices services;
    store(services, c.stored);
    services.plain[StorageKey::groupKey] = "org-key";
    SecurityForm form(services);
    form.load();
    form.selectMethod(c.method);
    form.setPassword(c.password);
    form.save();
    if (!c.storedMode) {
      EXPECT_TRUE(services.writes.empty());
      EXPECT_TRUE(services.encryptedWrites.empty());
      EXPECT_TRUE(services.posted.empty());
    } else {
      // The method first, then the password, and only the password protected.
      ASSERT_EQ(services.writes.size(), 1u);
      EXPECT_EQ(services.writes[0], std::make_pair(StorageKey::authMode, *c.storedMode));
      ASSERT_EQ(services.encryptedWrites.size(), 1u);
      EXPECT_EQ(services.encryptedWrites[0], std::make_pair(StorageKey::password, *c.storedPassword));
      ASSERT_EQ(services.posted.size(), 1u);
      EXPECT_EQ(services.posted[0], FakePaneServices::validate("org-key"));
      // After a save the pane matches the store: nothing left to save.
      EXPECT_FALSE(form.hasUnsavedChanges());
      SecurityForm reloaded(services);
      reloaded.load();
      EXPECT_EQ(reloaded.selectedAuthMethod(), c.method);
      EXPECT_EQ(reloaded.password(), c.method == "Password" ? c.password : "");
    }
    EXPECT_EQ(services.toasts, c.toast ? std::vector<std::string>{*c.toast} : std::vector<std::string>{});
  }
}

TEST(SecurityFormTest, SavingWithoutAStoredKeyValidatesNothingAndClosingForgetsThePassword) {
  FakePaneServices services;
  services.plain[StorageKey::groupKey] = "   ";
  SecurityForm form(services);
  form.load();
  form.selectMethod("Password");
  form.setPassword("secret");
  form.save();
  EXPECT_TRUE(services.posted.empty());
  form.close();
  EXPECT_EQ(form.password(), "");
  EXPECT_EQ(form.selectedAuthMethod(), "None");
}

}  // namespace
}  // namespace tarsel
