#include "agent/ui/panes/settings_form.h"

#include <gtest/gtest.h>

#include "agent/ui/panes/fake_pane_services.h"
#include "client/update/fake_updater_object.h"

namespace tarsel {
namespace {

struct SettingsFormHarness {
  FakePaneServices services;
  std::shared_ptr<orvanta::FakeUpdaterObject> updater = std::make_shared<orvanta::FakeUpdaterObject>();
  std::shared_ptr<orvanta::FakeUpdaterObject> fallback = std::make_shared<orvanta::FakeUpdaterObject>();
  bool hasUpdater = true;
  int fallbacksMade = 0;
  std::vector<std::string> errors;
  int resets = 0;
  SettingsForm form{services,
                    UpdaterAccess{[this]() -> std::shared_ptr<orvanta::UpdaterObject> {
                                    return hasUpdater ? updater : nullptr;
                                  },
                                  [this]() -> std::shared_ptr<orvanta::UpdaterObject> {
                                    ++fallbacksMade;
                                    return fallback;
                                  },
                                  [this](std::string_view line) { errors.emplace_back(line); }},
                    [this] { ++resets; }};
};

TEST(SettingsFormTest, DescriptionAndTagsAreStoredPerKeystrokeAndSentOnReturn) {
  struct Case {
    const char* name;
    StorageKey key;
    void (SettingsForm::*edit)(std::string);
    void (SettingsForm::*returnPressed)();
  };
  const Case cases[] = {
      {"description", StorageKey::label, &SettingsForm::labelEdited, &SettingsForm::labelReturnPressed},
      {"tags", StorageKey::tags, &SettingsForm::tagsEdited, &SettingsForm::tagsReturnPressed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFormHarness h;
    h.form.load(false);
    h.services.posted.clear();
    const std::string typed = " a, b,c";
    for (std::size_t n = 1; n <= typed.size(); ++n)
      (h.form.*c.edit)(typed.substr(0, n));
    ASSERT_EQ(h.services.writes.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
      EXPECT_EQ(h.services.writes[i], std::make_pair(c.key, typed.substr(0, i + 1)));
    EXPECT_TRUE(h.services.posted.empty());
    (h.form.*c.returnPressed)();
    EXPECT_EQ(h.services.posted, std::vector{FakePaneServices::syncFields()});
    EXPECT_EQ(h.services.get(c.key), typed) << "stored as typed";
  }
}

TEST(SettingsFormTest, LoadingReadsWithoutWriting) {
  struct Case {
    std::optional<std::string> label;
    std::optional<std::string> tags;
  };
  const Case cases[] = {{std::nullopt, std::nullopt}, {"Front desk", " a ,b"}, {"", ""}};
  for (const auto& c : cases) {
    SettingsFormHarness h;
    if (c.label)
      h.services.plain[StorageKey::label] = *c.label;
    if (c.tags)
      h.services.plain[StorageKey::tags] = *c.tags;
    h.form.load(false);
    EXPECT_EQ(h.form.label(), c.label.value_or(""));
    EXPECT_EQ(h.form.tags(), c.tags.value_or(""));
    EXPECT_TRUE(h.services.writes.empty());
  }
}

TEST(SettingsFormTest, HideUIPostsOnEveryChange) {
  SettingsFormHarness h;
  h.form.load(true);
  EXPECT_TRUE(h.form.hideUI());
  // The loop's own value comes back once; it treats it as no change.
  EXPECT_EQ(h.services.posted, std::vector{FakePaneServices::setHideUI(true)});
  h.services.posted.clear();
  h.form.load(true);
  EXPECT_TRUE(h.services.posted.empty());
  h.form.hideUIToggled(false);
  h.form.hideUIToggled(false);
  h.form.hideUIToggled(true);
  EXPECT_EQ(h.services.posted,
            (std::vector{FakePaneServices::setHideUI(false), FakePaneServices::setHideUI(true)}));
}

TEST(SettingsFormTest, UpdateCheckSetting) {
  struct Case {
    bool hasUpdater;
    bool initiallyChecks;
    bool toggledTo;
  };
  const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, false}, {false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hasUpdater << c.initiallyChecks << c.toggledTo);
    SettingsFormHarness h;
    h.hasUpdater = c.hasUpdater;
    auto& used = c.hasUpdater ? *h.updater : *h.fallback;
    used.checks = c.initiallyChecks;
    h.form.load(false);
    EXPECT_EQ(h.form.autoCheckForUpdates(), c.initiallyChecks);
    EXPECT_EQ(h.errors.size(), c.hasUpdater ? 0u : 1u) << "loading";
    h.errors.clear();
    h.form.autoCheckForUpdatesToggled(c.toggledTo);
    // Without an updater object: one error line, and the setting still applied through a fallback.
    EXPECT_EQ(h.errors.size(), c.hasUpdater ? 0u : 1u) << "toggling";
    EXPECT_EQ(used.checks, c.toggledTo);
    EXPECT_EQ(h.fallbacksMade, c.hasUpdater ? 0 : 2);
  }
}

TEST(SettingsFormTest, WithNeitherUpdaterNorFallbackTheToggleOnlyLogs) {
  SettingsFormHarness h;
  h.hasUpdater = false;
  h.fallback = nullptr;
  h.form.load(false);
  EXPECT_FALSE(h.form.autoCheckForUpdates());
  h.errors.clear();
  h.form.autoCheckForUpdatesToggled(true);
  EXPECT_EQ(h.errors, std::vector<std::string>{std::string(SettingsForm::kMissingUpdaterMessage)});
  EXPECT_TRUE(h.form.autoCheckForUpdates());
}

TEST(SettingsFormTest, LoadingRunsTheGroupKeyStepsLast) {
  SettingsFormHarness h;
  h.services.plain[StorageKey::groupKey] = " key ";
  h.form.load(true);
  EXPECT_EQ(h.services.posted,
            (std::vector{FakePaneServices::setHideUI(true), FakePaneServices::validate("key")}));
  EXPECT_EQ(h.form.groupKey().bullets(), "\u2022\u2022\u2022");
  EXPECT_EQ(h.resets, 0);
}

}  // namespace
}  // namespace tarsel
