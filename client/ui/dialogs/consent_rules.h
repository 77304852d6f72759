#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/framework/models/session_model.h"
#include "client/framework/models/support_config.h"

namespace orvanta {

// The user's text of a translation key (`localized` in the program; tests pass their own).
using Localize = std::function<std::string(std::string_view key)>;

// One piece of the consent message: plain text, or a link with the characters as they stand in the message
// and the absolute address they open.
struct ConsentToken {
  enum class Kind { text, link };
  Kind kind = Kind::text;
  std::string text;
  std::string url;  // links only

  static ConsentToken plain(std::string text) { return {Kind::text, std::move(text), {}}; }
  static ConsentToken link(std::string text, std::string url) {
    return {Kind::link, std::move(text), std::move(url)};
  }
  bool operator==(const ConsentToken&) const = default;
};

// Cuts a message into text and link tokens, in order. Links are addresses that start with "http://" or
// "https://" (any case; opened as written), with "www." (opened over "http://") and e-mail addresses (opened
// with "mailto:"). Punctuation that ends a sentence after an address is not part of it; a closing bracket is
// only when the address opened one. A text token is never empty; an empty message gives no token.
std::vector<ConsentToken> tokenizeConsentMessage(std::string_view message);

// What the consent screen shows, from the session's support configuration.
struct ConsentContent {
  bool showLicenseAgreement = true;
  bool recordSession = false;
  bool optOutRecordingAllowed = true;
  bool remoteControl = false;
  std::vector<ConsentToken> consentMessage;
  std::string consentMessagePlain;
  bool operator==(const ConsentContent&) const = default;
};

// Before the first session model: the switches' starting values and the translation of "ConsentMessage".
ConsentContent initialConsentContent(const Localize& localize);

// The content for a session model: the current content unchanged while the model has no configuration.
ConsentContent consentContentFor(const ConsentContent& current,
                                 const SessionModel& model,
                                 const Localize& localize);

// The message: the service's own text (it has already replaced "ConsentMessage") alone, or, without consent
// texts, the technician's name, a blank and the tables' text.
std::string consentMessageFor(const SupportConfig& config, const Localize& localize);

// The technician's name: the configuration's description when present and not empty, else "Agent".
std::string technicianName(const std::optional<std::string>& userDescription, const Localize& localize);

// The remote-control row: the name as given when present (also an empty one), else "Agent", then the notice.
std::string remoteControlNotice(const std::optional<std::string>& userDescription, const Localize& localize);

// All tokens' texts together, in characters as the user sees them.
std::size_t consentMessageLength(const std::vector<ConsentToken>& tokens);

struct ConsentWindowSize {
  double width = 400;
  double height = 300;
  bool operator==(const ConsentWindowSize&) const = default;
};

// The main window's size for the consent screen: a quarter more height for the recording row, the
// remote-control row and a message of 351 characters or more; the rows also widen it.
ConsentWindowSize consentWindowSize(bool recordSession, bool remoteControl, std::size_t messageLength);

// The licence-agreement page on the service's web site (`host` is a setting of the build).
std::string licenseAgreementUrl(std::string_view host);

// Keyboard reading of the message area token by token.
struct HeaderNavigation {
  std::vector<int> indices;  // navigation order: 0 ... n-1
  std::optional<int> selected;
  std::optional<int> focused;
  bool operator==(const HeaderNavigation&) const = default;
};

enum class HeaderKey { tab, backtab, down, up, other };

struct HeaderKeyResult {
  HeaderNavigation navigation;
  bool swallowed = false;  // false: the key goes on (focus may leave the area)
  bool operator==(const HeaderKeyResult&) const = default;
};

// The next (or previous) token, without wrapping; from no selection (or one not in the list) the first (or
// last). Nothing changes without tokens.
HeaderNavigation moveHeaderSelection(const HeaderNavigation& navigation, bool forwards);

// A key pressed while the message area has focus (`areaFocused`); any key passes while it has not.
HeaderKeyResult handleHeaderKey(const HeaderNavigation& navigation, HeaderKey key, bool areaFocused);

// Focus entering the area selects the first token when none is; leaving it clears token focus only.
HeaderNavigation headerAreaFocusChanged(const HeaderNavigation& navigation, bool focused);

// A new message of `tokenCount` tokens: the order is rebuilt and a selection that is gone is cleared with
// focus.
HeaderNavigation headerMessageChanged(const HeaderNavigation& navigation, std::size_t tokenCount);

// Focus moved onto a token: it becomes the selection too.
HeaderNavigation headerTokenFocused(const HeaderNavigation& navigation, std::optional<int> index);

}  // namespace orvanta
