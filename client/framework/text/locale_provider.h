#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The parts of a locale identifier the language choice looks at. Reads both the POSIX form of the environment
// ("de_DE.UTF-8", "sr_RS@latin") and language tags ("zh-Hans-CN", "pt-BR"); "C" and "POSIX" have no language.
struct LocaleIdentifier {
  std::optional<std::string> languageCode;  // lower case: "de"
  std::optional<std::string> scriptCode;    // title case: "Hans"
  std::optional<std::string> regionCode;    // upper case or digits: "DE", "419"

  static LocaleIdentifier parse(std::string_view identifier);
  bool operator==(const LocaleIdentifier&) const = default;
};

// Where the language choice learns the user's languages.
class LocaleProvider {
 public:
  virtual ~LocaleProvider() = default;
  // The user's preferred languages, most preferred first; may be empty.
  virtual std::vector<std::string> preferredLanguages() const = 0;
  // The identifier of the current locale.
  virtual std::string currentLocale() const = 0;
};

// The user's languages from the environment, as gettext reads them: the locale of messages is the first set
// one of LC_ALL, LC_MESSAGES and LANG; unless that is the plain "C"/"POSIX" locale, the colon-separated list
// in LANGUAGE comes first, then that locale.
class DefaultLocaleProvider final : public LocaleProvider {
 public:
  std::vector<std::string> preferredLanguages() const override;
  std::string currentLocale() const override;
};

}  // namespace orvanta
