#include "client/framework/text/locale_provider.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace orvanta {

namespace {

bool allOf(std::string_view text, int (*predicate)(int)) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [&](char c) { return predicate(static_cast<unsigned char>(c)) != 0; });
}

std::string lowerCaseTag(std::string_view text) {
  std::string result(text);
  for (auto& c : result)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (auto& c : result)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool isPlainLocale(std::string_view identifier) {
  auto base = identifier.substr(0, identifier.find_first_of(".@"));
  return base == "C" || base == "POSIX";
}

}  // namespace

LocaleIdentifier LocaleIdentifier::parse(std::string_view identifier) {
  LocaleIdentifier result;
  // Drop the codeset and the modifier of the POSIX form.
  identifier = identifier.substr(0, identifier.find_first_of(".@"));
  if (identifier == "C" || identifier == "POSIX")
    return result;

  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= identifier.size()) {
    size_t end = identifier.find_first_of("_-", start);
    if (end == std::string_view::npos)
      end = identifier.size();
    parts.push_back(identifier.substr(start, end - start));
    start = end + 1;
  }
  if (parts.empty())
    return result;

  auto language = parts[0];
  if ((language.size() == 2 || language.size() == 3) && allOf(language, ::isalpha))
    result.languageCode = lowerCaseTag(language);
  for (size_t i = 1; i < parts.size(); ++i) {
    auto part = parts[i];
    if (!result.scriptCode && !result.regionCode && part.size() == 4 && allOf(part, ::isalpha)) {
      std::string script = lowerCaseTag(part);
      script[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(script[0])));
      result.scriptCode = script;
    } else if (!result.regionCode && ((part.size() == 2 && allOf(part, ::isalpha)) ||
                                      (part.size() == 3 && allOf(part, ::isdigit)))) {
      result.regionCode = upper(part);
    }
  }
  return result;
}

std::vector<std::string> DefaultLocaleProvider::preferredLanguages() const {
  std::string messages = currentLocale();
  if (messages.empty() || isPlainLocale(messages))
    return {};
  std::vector<std::string> languages;
  std::string list = environment("LANGUAGE");
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos)
      end = list.size();
    if (end > start)
      languages.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  languages.push_back(messages);
  return languages;
}

std::string DefaultLocaleProvider::currentLocale() const {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = environment(name);
    if (!value.empty())
      return value;
  }
  return {};
}

}  // namespace orvanta
