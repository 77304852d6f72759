#include "client/framework/text/internationalization_utility.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "client/framework/text/localized.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

class FakeLocaleProvider final : public LocaleProvider {
 public:
  FakeLocaleProvider(std::vector<std::string> preferred, std::string current = "")
      : preferred_(std::move(preferred)), current_(std::move(current)) {}
  std::vector<std::string> preferredLanguages() const override { return preferred_; }
  std::string currentLocale() const override { return current_; }

 private:
  std::vector<std::string> preferred_;
  std::string current_;
};

TEST(PreferredLanguageTest, ChoosesAmongSupportedLanguages) {
  struct Case {
    std::vector<std::string> preferred;
    std::string current;
    std::vector<std::string> supported;
    std::optional<std::string> extra;
    bool exact;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // Exact match of the language, through the candidates de-DE and de.
      {{"de-DE"}, "", {"en", "de"}, std::nullopt, true, "de"},
      {{"de_DE.UTF-8"}, "", {"en", "de"}, std::nullopt, true, "de"},
      // Language with region first, then without the region.
      {{"pt_BR"}, "", {"en", "pt", "pt-BR"}, std::nullopt, true, "pt-BR"},
      {{"pt_PT"}, "", {"en", "pt", "pt-BR"}, std::nullopt, true, "pt"},
      // Script before region.
      {{"zh-Hans-CN"}, "", {"en", "zh-Hans"}, std::nullopt, true, "zh-Hans"},
      // English never looks at regions.
      {{"en-GB"}, "", {"en-GB", "en"}, std::nullopt, true, "en"},
      // Nothing matches: "en" when supported, else the first supported language, else the locale's language.
      {{"fr"}, "", {"de", "en"}, std::nullopt, true, "en"},
      {{"fr"}, "", {"de", "es"}, std::nullopt, true, "de"},
      {{"fr_FR"}, "", {}, std::nullopt, true, "fr"},
      // Only the first preferred language counts; without any, the current locale; "C" has no language.
      {{"it", "de"}, "", {"en", "de"}, std::nullopt, true, "en"},
      {{}, "de_AT.UTF-8", {"en", "de"}, std::nullopt, true, "de"},
      {{}, "C", {"de", "en"}, std::nullopt, true, "en"},
      // The extra language is one more candidate, kept as given in exact mode.
      {{"fr"}, "", {"DE", "en"}, std::string("DE"), true, "DE"},
      // Without exact mode, case is ignored and the supported spelling comes back.
      {{"fr-FR"}, "", {"EN", "de"}, std::string("DE"), false, "de"},
      {{"fr-FR"}, "", {"EN", "de"}, std::nullopt, false, "EN"},
      {{"pt-br"}, "", {"en", "PT-br"}, std::nullopt, false, "PT-br"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.preferred.empty() ? "current " + c.current : c.preferred.front()) + " -> " + c.expected);
    FakeLocaleProvider provider(c.preferred, c.current);
    EXPECT_EQ(InternationalizationUtility::preferredLanguage(c.supported, c.extra, &provider, c.exact),
              c.expected);
  }
}

class TranslationTablesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvanta-i18n-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream file(dir_ / (name + ".tsv"), std::ios::binary);
    file << bytes;
  }

  fs::path dir_;
};

TEST_F(TranslationTablesTest, ReadsRowsAndLanguagesOfATable) {
  write("ok", "header\tx\r\nkey\ten\tde\r\nHello\tHello\tHallo\r\n");
  write("lf", "header\tx\nkey\ten\tde\nHello\tHello\tHallo\n");
  write("latin1", "header\r\nkey\ten\r\nCaf\xe9\tCaf\xe9\r\n");

  TSVResource table("ok", "tsv", dir_);
  ASSERT_EQ(table.data.size(), 4u);
  EXPECT_EQ(table.data[2], (std::vector<std::string>{"Hello", "Hello", "Hallo"}));
  EXPECT_EQ(table.data[3], std::vector<std::string>{""});
  EXPECT_EQ(table.supportedLanguages, (std::vector<std::string>{"en", "de"}));

  // Plain LF line ends make one single row: no languages.
  TSVResource lf("lf", "tsv", dir_);
  EXPECT_EQ(lf.data.size(), 1u);
  EXPECT_TRUE(lf.supportedLanguages.empty());

  for (const char* name : {"latin1", "missing"}) {
    TSVResource empty(name, "tsv", dir_);
    EXPECT_TRUE(empty.data.empty()) << name;
    EXPECT_TRUE(empty.supportedLanguages.empty()) << name;
  }
}

TEST_F(TranslationTablesTest, LoadsTheChosenColumnAndLaterTablesWin) {
  write("first", "h\r\nkey\ten\tde\r\nHello\tHello\tHallo\r\nBye\tBye\tTschuess\r\nShort\tShort\r\n");
  write("second", "h\r\nkey\ten\r\nBye\tGoodbye\r\n");
  write("tiny", "h\r\nkey\ten\tfr\r\n");
  InternationalizationUtility utility({"first", "second", "tiny"}, "tsv", dir_);

  auto languages = utility.supportedLanguages();
  std::sort(languages.begin(), languages.end());
  EXPECT_EQ(languages, (std::vector<std::string>{"de", "en", "fr"}));

  test::LogCapture capture;
  utility.loadTranslations("de");
  EXPECT_EQ(utility.translation("Hello"), "Hallo");
  // "second" has no German column: its first text column is used, and it comes after "first".
  EXPECT_EQ(utility.translation("Bye"), "Goodbye");
  // The row is shorter than the German column.
  EXPECT_EQ(utility.translation("Short"), "NT-[Short]-");
  EXPECT_TRUE(capture.waitFor("Internationalization", "No translation for key: 'Short'"));

  utility.loadTranslations("en");
  EXPECT_EQ(utility.translation("Short"), "Short");
}

TEST_F(TranslationTablesTest, OverrideTakesTheUsersLanguageOrTheDefaultOne) {
  auto french = std::make_shared<FakeLocaleProvider>(std::vector<std::string>{"fr_FR.UTF-8"});
  InternationalizationUtility utility({}, "tsv", dir_, french);
  const std::map<std::string, std::string> texts = {{"EN", "Consent"}, {"de", "Zustimmung"}};

  utility.overrideTranslation("ConsentMessage", texts, std::string("DE"));
  EXPECT_EQ(utility.translation("ConsentMessage"), "Zustimmung");

  utility.overrideTranslation("ConsentMessage", texts, std::nullopt);
  EXPECT_EQ(utility.translation("ConsentMessage"), "Consent");

  // No text for the chosen language leaves the translation as it was.
  utility.overrideTranslation("ConsentMessage", {}, std::nullopt);
  EXPECT_EQ(utility.translation("ConsentMessage"), "Consent");
}

TEST(LocalizedTest, ShippedTablesAnswerAndMissingKeysGiveTheMarker) {
  test::LogCapture capture;
  EXPECT_EQ(localized("Agent"), "Agent");
  EXPECT_EQ(localized("RemoteControl"), "Remote Control");
  EXPECT_EQ(localized("NoSuchKey"), "NT-[NoSuchKey]-");
  EXPECT_TRUE(capture.waitFor("Internationalization", "No translation for key: 'NoSuchKey'"));
}

TEST(LocaleIdentifierTest, ReadsEnvironmentFormsAndLanguageTags) {
  struct Case {
    const char* identifier;
    std::optional<std::string> language, script, region;
  };
  const std::vector<Case> cases = {
      {"de_DE.UTF-8", "de", std::nullopt, "DE"},
      {"zh-Hans-CN", "zh", "Hans", "CN"},
      {"sr_RS@latin", "sr", std::nullopt, "RS"},
      {"es-419", "es", std::nullopt, "419"},
      {"fr", "fr", std::nullopt, std::nullopt},
      {"C.UTF-8", std::nullopt, std::nullopt, std::nullopt},
      {"POSIX", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    auto locale = LocaleIdentifier::parse(c.identifier);
    EXPECT_EQ(locale.languageCode, c.language);
    EXPECT_EQ(locale.scriptCode, c.script);
    EXPECT_EQ(locale.regionCode, c.region);
  }
}

// Sets the locale variables for one test and puts the previous values back.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~LocaleEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }
  void set(const char* name, const char* value) { setenv(name, value, 1); }

 private:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(DefaultLocaleProviderTest, ReadsLanguagesInGettextOrder) {
  DefaultLocaleProvider provider;
  {
    LocaleEnvironment environment;
    environment.set("LANG", "fr_FR.UTF-8");
    environment.set("LC_MESSAGES", "it_IT.UTF-8");
    EXPECT_EQ(provider.preferredLanguages(), std::vector<std::string>{"it_IT.UTF-8"});
    environment.set("LC_ALL", "de_DE.UTF-8");
    environment.set("LANGUAGE", "pt_BR:pt::en");
    EXPECT_EQ(provider.preferredLanguages(), (std::vector<std::string>{"pt_BR", "pt", "en", "de_DE.UTF-8"}));
    EXPECT_EQ(provider.currentLocale(), "de_DE.UTF-8");
    // The plain C locale turns the language list off.
    environment.set("LC_ALL", "C");
    EXPECT_TRUE(provider.preferredLanguages().empty());
  }
  {
    LocaleEnvironment environment;
    EXPECT_TRUE(provider.preferredLanguages().empty());
    EXPECT_EQ(InternationalizationUtility::preferredLanguage({"de", "en"}, std::nullopt, nullptr, true),
              "en");
  }
}

}  // namespace
}  // namespace orvanta
