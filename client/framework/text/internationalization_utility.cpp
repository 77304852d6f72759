#include "client/framework/text/internationalization_utility.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kInternationalizationUtilityComponent = "Internationalization";

std::string lower(std::string_view text) {
  std::string result(text);
  for (auto& c : result)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

const std::vector<std::string>& InternationalizationUtility::defaultResourceNames() {
  static const std::vector<std::string> names = {"i18n", "i18n-BriefLog", "i18n-StatusBar-Tooltips",
                                                 "i18n-Accessibility"};
  return names;
}

InternationalizationUtility::InternationalizationUtility(const std::vector<std::string>& resourceNames,
                                                         const std::string& resourceType)
    : InternationalizationUtility(resourceNames, resourceType, translationTablesDirectory()) {}

InternationalizationUtility::InternationalizationUtility(
    const std::vector<std::string>& resourceNames,
    const std::string& resourceType,
    const std::optional<std::filesystem::path>& directory,
    std::shared_ptr<const LocaleProvider> localeProvider)
    : localeProvider_(localeProvider ? std::move(localeProvider)
                                     : std::make_shared<DefaultLocaleProvider>()) {
  tsvResources_.reserve(resourceNames.size());
  for (const auto& name : resourceNames)
    tsvResources_.emplace_back(name, resourceType, directory);
}

InternationalizationUtility& InternationalizationUtility::shared() {
  static InternationalizationUtility* utility = [] {
    auto* created = new InternationalizationUtility(defaultResourceNames(), "tsv");
    created->loadTranslations(
        preferredLanguage(created->supportedLanguages(), std::nullopt, created->localeProvider_.get(), true));
    return created;
  }();
  return *utility;
}

std::vector<std::string> InternationalizationUtility::supportedLanguages() const {
  std::set<std::string> languages;
  for (const auto& table : tsvResources_)
    languages.insert(table.supportedLanguages.begin(), table.supportedLanguages.end());
  return {languages.begin(), languages.end()};
}

void InternationalizationUtility::loadTranslations(const std::string& language) {
  std::unordered_map<std::string, std::string> translation;
  for (const auto& table : tsvResources_) {
    if (table.data.size() < 3)
      continue;
    const auto& languageRow = table.data[1];
    size_t column = 1;
    if (auto found = std::find(languageRow.begin(), languageRow.end(), language); found != languageRow.end())
      column = static_cast<size_t>(found - languageRow.begin());
    // The two header rows go in too: their key cells are not keys any caller asks for.
    for (const auto& row : table.data) {
      if (row.size() > column)
        translation[row[0]] = row[column];
    }
  }
  std::unique_lock guard(lock_);
  translation_ = std::move(translation);
}

std::string InternationalizationUtility::translation(std::string_view key) const {
  {
    std::shared_lock guard(lock_);
    if (auto found = translation_.find(std::string(key)); found != translation_.end())
      return found->second;
  }
  Logging::shared().logger().warning(kInternationalizationUtilityComponent,
                                     "No translation for key: '" + std::string(key) + "'");
  return "NT-[" + std::string(key) + "]-";
}

void InternationalizationUtility::overrideTranslation(const std::string& key,
                                                      const std::map<std::string, std::string>& texts,
                                                      const std::optional<std::string>& defaultLanguage) {
  std::vector<std::string> languages;
  languages.reserve(texts.size());
  for (const auto& [language, text] : texts)
    languages.push_back(language);
  auto language = preferredLanguage(languages, defaultLanguage, localeProvider_.get(), false);
  auto found = texts.find(language);
  if (found == texts.end())
    return;
  std::unique_lock guard(lock_);
  translation_[key] = found->second;
}

// Candidates, in order: for English only "en"; otherwise language-script-region, language-script,
// language-region and language, of those parts the locale has; then `extra`. The first candidate that is
// supported wins, else "en" when supported, else the first supported language, else the locale's language.
std::string InternationalizationUtility::preferredLanguage(const std::vector<std::string>& supported,
                                                           const std::optional<std::string>& extra,
                                                           const LocaleProvider* provider,
                                                           bool exact) {
  DefaultLocaleProvider defaultProvider;
  if (provider == nullptr)
    provider = &defaultProvider;

  auto preferred = provider->preferredLanguages();
  auto locale = LocaleIdentifier::parse(preferred.empty() ? provider->currentLocale() : preferred.front());
  std::string lang = locale.languageCode.value_or("en");

  std::vector<std::string> candidates;
  if (lang == "en") {
    candidates.push_back("en");
  } else {
    if (locale.scriptCode && locale.regionCode)
      candidates.push_back(lang + "-" + *locale.scriptCode + "-" + *locale.regionCode);
    if (locale.scriptCode)
      candidates.push_back(lang + "-" + *locale.scriptCode);
    if (locale.regionCode)
      candidates.push_back(lang + "-" + *locale.regionCode);
    candidates.push_back(lang);
  }
  if (extra) {
    std::string candidate = exact ? *extra : lower(*extra);
    if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
      candidates.push_back(std::move(candidate));
  }

  if (exact) {
    for (const auto& candidate : candidates) {
      if (std::find(supported.begin(), supported.end(), candidate) != supported.end())
        return candidate;
    }
    if (std::find(supported.begin(), supported.end(), "en") != supported.end())
      return "en";
  } else {
    // One entry per lower-case form: the first supported spelling is kept.
    std::map<std::string, std::string> byLowerCase;
    for (const auto& language : supported)
      byLowerCase.emplace(lower(language), language);
    for (const auto& candidate : candidates) {
      if (auto found = byLowerCase.find(lower(candidate)); found != byLowerCase.end())
        return found->second;
    }
    for (const auto& language : supported) {
      if (lower(language) == "en")
        return language;
    }
  }

  if (!supported.empty())
    return supported.front();
  return lang;
}

}  // namespace orvanta
