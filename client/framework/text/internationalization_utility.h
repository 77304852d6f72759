#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/framework/text/locale_provider.h"
#include "client/framework/text/tsv_resource.h"

namespace orvanta {

// The translated texts of one language, read from the translation tables. Lookups may come from any thread;
// the one writer after construction, `overrideTranslation`, takes the lock alone.
class InternationalizationUtility final {
 public:
  // The four tables, in load order: a key in a later table replaces the same key of an earlier one.
  static const std::vector<std::string>& defaultResourceNames();

  // Reads the named tables from the program's translation tables folder. `translation` starts empty.
  InternationalizationUtility(const std::vector<std::string>& resourceNames, const std::string& resourceType);
  // Reads them from `directory` (tests), asking `localeProvider` (the environment's when null) for the user's
  // languages in `overrideTranslation`.
  InternationalizationUtility(const std::vector<std::string>& resourceNames,
                              const std::string& resourceType,
                              const std::optional<std::filesystem::path>& directory,
                              std::shared_ptr<const LocaleProvider> localeProvider = nullptr);

  InternationalizationUtility(const InternationalizationUtility&) = delete;
  InternationalizationUtility& operator=(const InternationalizationUtility&) = delete;

  // The process-wide utility behind `localized`: made by the first call, from any thread, exactly once; it
  // reads the four tables and loads the language chosen from the user's languages. Lives until the process
  // ends.
  static InternationalizationUtility& shared();

  // Every language any table has a column for, without duplicates, in no defined order.
  std::vector<std::string> supportedLanguages() const;

  // Replaces every translation by the texts of `language` (a table without that column gives its first
  // column).
  void loadTranslations(const std::string& language);

  // The text for the key, or "NT-[<key>]-" with a warning in the log.
  std::string translation(std::string_view key) const;

  // Sets the key's text from texts that come with their own languages (the consent message of a session): the
  // user's language is chosen among `texts`' languages, with `defaultLanguage` as a further candidate.
  void overrideTranslation(const std::string& key,
                           const std::map<std::string, std::string>& texts,
                           const std::optional<std::string>& defaultLanguage);

  // Picks one of `supported` for the user's first preferred language (or the current locale); see the .cpp
  // for the order of candidates. `extra` is one more candidate after the user's own. Exact mode compares with
  // case; otherwise case is ignored and the result is spelled as in `supported`.
  static std::string preferredLanguage(const std::vector<std::string>& supported,
                                       const std::optional<std::string>& extra,
                                       const LocaleProvider* provider,
                                       bool exact);

  const std::vector<TSVResource>& tsvResources() const { return tsvResources_; }

 private:
  std::vector<TSVResource> tsvResources_;
  std::shared_ptr<const LocaleProvider> localeProvider_;
  mutable std::shared_mutex lock_;
  std::unordered_map<std::string, std::string> translation_;
};

}  // namespace orvanta
