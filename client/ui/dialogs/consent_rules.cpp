#include "client/ui/dialogs/consent_rules.h"

#include <algorithm>
#include <cctype>

#include "client/ui/dialogs/session_code_rules.h"

namespace orvanta {

namespace {

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i])
      return false;
  }
  return true;
}

bool isAsciiAlnum(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool isEmailLocalCharacter(char c) {
  return isAsciiAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}

// Characters that may stand in an address. Blanks, quotes and angle brackets end it; bytes above ASCII are
// taken (international names and paths).
bool isAddressCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80)
    return true;
  if (u <= 0x20 || u == 0x7F)
    return false;
  return c != '"' && c != '<' && c != '>' && c != '`' && c != '{' && c != '}' && c != '|' && c != '\\' &&
         c != '^';
}

// Drops what ends a sentence after an address, and closing brackets the address did not open.
std::size_t trimAddressEnd(std::string_view text, std::size_t begin, std::size_t end) {
  while (end > begin) {
    const char last = text[end - 1];
    if (last == '.' || last == ',' || last == ';' || last == ':' || last == '!' || last == '?' ||
        last == '\'') {
      --end;
      continue;
    }
    if (last == ')' || last == ']') {
      const char open = last == ')' ? '(' : '[';
      const auto part = text.substr(begin, end - begin);
      if (std::count(part.begin(), part.end(), open) < std::count(part.begin(), part.end(), last)) {
        --end;
        continue;
      }
    }
    break;
  }
  return end;
}

// Whether the host part (up to the first '/', '?' or '#') has a dot with something on both sides.
bool hasDottedHost(std::string_view address) {
  const auto hostEnd = address.find_first_of("/?#");
  const auto host = address.substr(0, hostEnd);
  const auto dot = host.find('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < host.size() && host.back() != '.';
}

struct Match {
  std::size_t begin;
  std::size_t end;
  std::string url;
};

// The link that starts at `at`, if any.
std::optional<Match> linkAt(std::string_view text, std::size_t at) {
  // A link starts a word (which also keeps the search linear: a run is scanned from its start only).
  if (at > 0 && (isEmailLocalCharacter(text[at - 1]) || text[at - 1] == '@' || text[at - 1] == '/' ||
                 text[at - 1] == ':'))
    return std::nullopt;
  for (std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
    if (!startsWithNoCase(text, at, scheme))
      continue;
    std::size_t end = at + scheme.size();
    while (end < text.size() && isAddressCharacter(text[end]))
      ++end;
    end = trimAddressEnd(text, at + scheme.size(), end);
    if (end == at + scheme.size())
      return std::nullopt;
    return Match{at, end, std::string(text.substr(at, end - at))};
  }
  if (startsWithNoCase(text, at, "www.")) {
    std::size_t end = at;
    while (end < text.size() && isAddressCharacter(text[end]))
      ++end;
    end = trimAddressEnd(text, at, end);
    const auto address = text.substr(at, end - at);
    // The trim may have taken the prefix's own dot ("www." at the end of a sentence): then no host follows.
    if (address.size() <= 4 || !hasDottedHost(address.substr(4)))
      return std::nullopt;
    return Match{at, end, "http://" + std::string(address)};
  }
  // An e-mail address: local part, '@', a dotted domain.
  std::size_t atSign = at;
  while (atSign < text.size() && isEmailLocalCharacter(text[atSign]))
    ++atSign;
  if (atSign == at || atSign >= text.size() || text[atSign] != '@')
    return std::nullopt;
  std::size_t end = atSign + 1;
  while (end < text.size() && (isAsciiAlnum(text[end]) || text[end] == '.' || text[end] == '-'))
    ++end;
  end = trimAddressEnd(text, atSign + 1, end);
  if (!hasDottedHost(text.substr(atSign + 1, end - atSign - 1)))
    return std::nullopt;
  return Match{at, end, "mailto:" + std::string(text.substr(at, end - at))};
}

}  // namespace

std::vector<ConsentToken> tokenizeConsentMessage(std::string_view message) {
  std::vector<ConsentToken> tokens;
  std::size_t cursor = 0;
  std::size_t at = 0;
  while (at < message.size()) {
    auto match = linkAt(message, at);
    if (!match) {
      ++at;
      continue;
    }
    if (cursor < match->begin)
      tokens.push_back(ConsentToken::plain(std::string(message.substr(cursor, match->begin - cursor))));
    tokens.push_back(
        ConsentToken::link(std::string(message.substr(match->begin, match->end - match->begin)), match->url));
    cursor = at = match->end;
  }
  if (cursor < message.size())
    tokens.push_back(ConsentToken::plain(std::string(message.substr(cursor))));
  return tokens;
}

ConsentContent initialConsentContent(const Localize& localize) {
  ConsentContent content;
  content.consentMessagePlain = localize("ConsentMessage");
  content.consentMessage = {ConsentToken::plain(content.consentMessagePlain)};
  return content;
}

std::string technicianName(const std::optional<std::string>& userDescription, const Localize& localize) {
  if (userDescription && !userDescription->empty())
    return *userDescription;
  return localize("Agent");
}

std::string consentMessageFor(const SupportConfig& config, const Localize& localize) {
  std::string text = localize("ConsentMessage");
  if (config.consent && !config.consent->messages.empty())
    return text;
  return technicianName(config.userDescription, localize) + " " + text;
}

ConsentContent consentContentFor(const ConsentContent& current,
                                 const SessionModel& model,
                                 const Localize& localize) {
  if (!model.sessionConfig)
    return current;
  const SupportConfig& config = *model.sessionConfig;
  ConsentContent content;
  content.showLicenseAgreement = config.sessionFeatures.showLicenseAgreement;
  content.remoteControl = config.settings.startWithRC;
  content.recordSession = config.settings.recording;
  content.optOutRecordingAllowed = config.sessionFeatures.recordOptOutAllowed;
  content.consentMessagePlain = consentMessageFor(config, localize);
  content.consentMessage = tokenizeConsentMessage(content.consentMessagePlain);
  return content;
}

std::string remoteControlNotice(const std::optional<std::string>& userDescription, const Localize& localize) {
  const std::string name = userDescription ? *userDescription : localize("Agent");
  return name + " " + localize("AcknowledgeSessionStartWithRemoteControl");
}

std::size_t consentMessageLength(const std::vector<ConsentToken>& tokens) {
  std::string all;
  for (const auto& token : tokens)
    all += token.text;
  return userPerceivedLength(all);
}

ConsentWindowSize consentWindowSize(bool recordSession, bool remoteControl, std::size_t messageLength) {
  const double r = recordSession ? 0.25 : 0;
  const double c = remoteControl ? 0.25 : 0;
  const double l = messageLength >= 351 ? 0.25 : 0;
  return {(1 + (r + c) * 3 / 5) * 400, (1 + r + c + l) * 300};
}

std::string licenseAgreementUrl(std::string_view host) {
  return "https://" + std::string(host) + "/web/end-user-license-agreement";
}

HeaderNavigation moveHeaderSelection(const HeaderNavigation& navigation, bool forwards) {
  if (navigation.indices.empty())
    return navigation;
  const auto& list = navigation.indices;
  auto found = navigation.selected ? std::find(list.begin(), list.end(), *navigation.selected) : list.end();
  int next;
  if (found == list.end()) {
    next = forwards ? list.front() : list.back();
  } else {
    const auto position = static_cast<std::size_t>(found - list.begin());
    if (forwards)
      next = list[std::min(position + 1, list.size() - 1)];
    else
      next = list[position == 0 ? 0 : position - 1];
  }
  HeaderNavigation result = navigation;
  result.selected = next;
  result.focused = next;
  return result;
}

HeaderKeyResult handleHeaderKey(const HeaderNavigation& navigation, HeaderKey key, bool areaFocused) {
  if (!areaFocused)
    return {navigation, false};
  switch (key) {
    case HeaderKey::tab:
      if (navigation.indices.empty())
        return {navigation, false};
      if (!navigation.selected) {
        HeaderNavigation result = navigation;
        result.selected = result.focused = navigation.indices.front();
        return {result, true};
      }
      if (*navigation.selected == navigation.indices.back())
        return {navigation, false};
      return {moveHeaderSelection(navigation, true), true};
    case HeaderKey::backtab:
      if (navigation.indices.empty())
        return {navigation, false};
      if (navigation.selected && *navigation.selected == navigation.indices.front())
        return {navigation, false};
      return {moveHeaderSelection(navigation, false), true};
    case HeaderKey::down:
      return {moveHeaderSelection(navigation, true), true};
    case HeaderKey::up:
      return {moveHeaderSelection(navigation, false), true};
    case HeaderKey::other:
      break;
  }
  return {navigation, false};
}

HeaderNavigation headerAreaFocusChanged(const HeaderNavigation& navigation, bool focused) {
  HeaderNavigation result = navigation;
  if (focused) {
    if (!result.selected && !result.indices.empty())
      result.selected = result.focused = result.indices.front();
  } else {
    result.focused.reset();
  }
  return result;
}

HeaderNavigation headerMessageChanged(const HeaderNavigation& navigation, std::size_t tokenCount) {
  HeaderNavigation result = navigation;
  result.indices.clear();
  for (std::size_t i = 0; i < tokenCount; ++i)
    result.indices.push_back(static_cast<int>(i));
  if (result.selected && static_cast<std::size_t>(*result.selected) >= tokenCount) {
    result.selected.reset();
    result.focused.reset();
  }
  return result;
}

HeaderNavigation headerTokenFocused(const HeaderNavigation& navigation, std::optional<int> index) {
  HeaderNavigation result = navigation;
  result.focused = index;
  if (index)
    result.selected = index;
  return result;
}

}  // namespace orvanta
