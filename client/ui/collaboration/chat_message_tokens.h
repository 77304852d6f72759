#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a chat message's text is cut into plain runs and links, and what the message's context menu offers.
// Message texts come from the technician: a link is only ever opened through the desktop's opener, and only
// for the schemes below; nothing of a message is ever run.
namespace orvanta {

// The schemes that become links, in the order their matches are looked for. "ftp" is left out on purpose:
// the desktop would hand it to whatever program claims it; mail links open the mail program.
inline const std::vector<std::string>& chatLinkSchemes() {
  static const std::vector<std::string> schemes = {"http", "https", "mailto"};
  return schemes;
}

struct ChatMessageToken {
  enum class Kind { text, link };
  Kind kind = Kind::text;
  // The characters shown; for a link also what is opened (`url`), the same matched characters.
  std::string text;
  std::string url;

  static ChatMessageToken plain(std::string text) { return {Kind::text, std::move(text), {}}; }
  static ChatMessageToken link(std::string matched) { return {Kind::link, matched, matched}; }
  bool operator==(const ChatMessageToken&) const = default;
};

// The message as plain runs and links, in text order; never empty, and the tokens' texts joined give the
// message back. A link is a scheme of `schemes` (letter case matters), a colon and every following character
// up to the next white space (a full stop right after an address belongs to it). Where matches of different
// schemes overlap, the one that starts first wins (the longer one on a tie).
std::vector<ChatMessageToken> parseMessageTokens(std::string_view message,
                                                 const std::vector<std::string>& schemes = chatLinkSchemes());

// The link tokens, in order.
std::vector<ChatMessageToken> messageLinks(const std::vector<ChatMessageToken>& tokens);

// Whether a link may be handed to the desktop's opener: one of `schemes`, something after the colon, no
// white space or control characters, and for web addresses "//" and a host.
bool isOpenableChatLink(std::string_view url, const std::vector<std::string>& schemes = chatLinkSchemes());

// The text the user points at: the selection when it is not empty, else the clipboard's text when it is not
// empty and shorter than 200 characters; none otherwise.
std::optional<std::string> selectedOrCopiedText(const std::optional<std::string>& selection,
                                                const std::optional<std::string>& clipboard);

// The first link (in order) whose text or address equals, or is contained in, the pointed-at text trimmed of
// white space; none for no text.
std::optional<ChatMessageToken> linkMatchingSelection(const std::vector<ChatMessageToken>& links,
                                                      const std::optional<std::string>& pointedAt);

// A link text as shown in a menu: up to 50 characters whole, longer ones cut to 47 and "...".
std::string shortenedLinkLabel(std::string_view text);

struct ChatMenuItem {
  enum class Kind { copy, separator, openLink };
  Kind kind = Kind::copy;
  std::string label;
  std::string url;  // openLink only
  bool operator==(const ChatMenuItem&) const = default;
};

// The context menu of a message bubble: "copy" (the whole message), then, when the message has links, a
// separator and either the one link the pointed-at text designates, or the only link, or one item per
// openable link ("%@" of the format text replaced by the shortened link text). Links that may not be opened
// get no item.
std::vector<ChatMenuItem> chatMessageContextMenu(
    std::string_view message,
    const std::optional<std::string>& pointedAt,
    const std::function<std::string(std::string_view key)>& localize,
    const std::vector<std::string>& schemes = chatLinkSchemes());

// Counting and cutting by characters (code points) of UTF-8 text.
std::size_t characterCount(std::string_view text);
std::string firstCharacters(std::string_view text, std::size_t count);
// White space and line breaks trimmed from both ends (ASCII and the common Unicode spaces).
std::string trimmedWhitespace(std::string_view text);

}  // namespace orvanta
