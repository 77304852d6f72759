#include "client/ui/collaboration/chat_message_tokens.h"

#include <algorithm>
#include <cstdint>

namespace orvanta {
namespace {

// The code point that starts at `i` and its length in bytes; a malformed byte counts as one character.
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[i]);
  std::size_t extra = 0;
  char32_t value = byte;
  if (byte >= 0xF0 && byte < 0xF8) {
    extra = 3;
    value = byte & 0x07;
  } else if (byte >= 0xE0) {
    extra = byte < 0xF0 ? 2 : 0;
    value = byte & 0x0F;
  } else if (byte >= 0xC0) {
    extra = 1;
    value = byte & 0x1F;
  }
  if (extra == 0 || i + extra >= text.size()) {
    length = 1;
    return byte;
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      length = 1;
      return byte;
    }
    value = (value << 6) | (next & 0x3F);
  }
  length = extra + 1;
  return value;
}

bool isWhitespace(char32_t c) {
  switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\r':
    case U'\v':
    case U'\f':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The byte length of the run of non-white-space characters that starts at `i`.
std::size_t nonWhitespaceRun(std::string_view text, std::size_t i) {
  std::size_t end = i;
  while (end < text.size()) {
    std::size_t length = 1;
    if (isWhitespace(decodeAt(text, end, length)))
      break;
    end += length;
  }
  return end - i;
}

struct Match {
  std::size_t start;
  std::size_t length;
};

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

}  // namespace

std::vector<ChatMessageToken> parseMessageTokens(std::string_view message,
                                                 const std::vector<std::string>& schemes) {
  std::vector<Match> matches;
  for (const auto& scheme : schemes) {
    if (scheme.empty())
      continue;
    const std::string prefix = scheme + ":";
    std::size_t from = 0;
    while (from < message.size()) {
      const auto at = message.find(prefix, from);
      if (at == std::string_view::npos)
        break;
      const auto rest = nonWhitespaceRun(message, at + prefix.size());
      if (rest == 0) {
        from = at + 1;
        continue;
      }
      matches.push_back({at, prefix.size() + rest});
      from = at + prefix.size() + rest;
    }
  }
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return a.start != b.start ? a.start < b.start : a.length > b.length;
  });

  std::vector<ChatMessageToken> tokens;
  std::size_t position = 0;
  for (const auto& match : matches) {
    if (match.start < position)
      continue;  // inside a link already taken
    if (match.start > position)
      tokens.push_back(
          ChatMessageToken::plain(std::string(message.substr(position, match.start - position))));
    tokens.push_back(ChatMessageToken::link(std::string(message.substr(match.start, match.length))));
    position = match.start + match.length;
  }
  if (position < message.size())
    tokens.push_back(ChatMessageToken::plain(std::string(message.substr(position))));
  if (tokens.empty())
    tokens.push_back(ChatMessageToken::plain(std::string(message)));
  return tokens;
}

std::vector<ChatMessageToken> messageLinks(const std::vector<ChatMessageToken>& tokens) {
  std::vector<ChatMessageToken> links;
  std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(links),
               [](const ChatMessageToken& token) { return token.kind == ChatMessageToken::Kind::link; });
  return links;
}

bool isOpenableChatLink(std::string_view url, const std::vector<std::string>& schemes) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon + 1 >= url.size())
    return false;
  const auto scheme = url.substr(0, colon);
  if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end())
    return false;
  for (std::size_t i = 0; i < url.size();) {
    std::size_t length = 1;
    const auto c = decodeAt(url, i, length);
    if (c < 0x20 || c == 0x7F || isWhitespace(c))
      return false;
    i += length;
  }
  if (scheme == "http" || scheme == "https") {
    const auto rest = url.substr(colon + 1);
    if (rest.size() < 3 || rest.substr(0, 2) != "//")
      return false;
    const auto host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (host.empty() || host.front() == '@' || host.front() == ':')
      return false;
  }
  return true;
}

std::optional<std::string> selectedOrCopiedText(const std::optional<std::string>& selection,
                                                const std::optional<std::string>& clipboard) {
  if (selection && !selection->empty())
    return selection;
  if (clipboard && !clipboard->empty() && characterCount(*clipboard) < 200)
    return clipboard;
  return std::nullopt;
}

std::optional<ChatMessageToken> linkMatchingSelection(const std::vector<ChatMessageToken>& links,
                                                      const std::optional<std::string>& pointedAt) {
  if (!pointedAt || pointedAt->empty())
    return std::nullopt;
  const std::string c = trimmedWhitespace(*pointedAt);
  for (const auto& link : links) {
    if (c == link.text || c == link.url || contains(c, link.text) || contains(c, link.url))
      return link;
  }
  return std::nullopt;
}

std::string shortenedLinkLabel(std::string_view text) {
  if (characterCount(text) <= 50)
    return std::string(text);
  return firstCharacters(text, 47) + "...";
}

std::vector<ChatMenuItem> chatMessageContextMenu(
    std::string_view message,
    const std::optional<std::string>& pointedAt,
    const std::function<std::string(std::string_view key)>& localize,
    const std::vector<std::string>& schemes) {
  std::vector<ChatMenuItem> items;
  items.push_back({ChatMenuItem::Kind::copy, localize("ChatContextMenuCopy"), {}});
  const auto links = messageLinks(parseMessageTokens(message, schemes));
  if (links.empty())
    return items;
  items.push_back({ChatMenuItem::Kind::separator, {}, {}});
  const auto openOne = [&](const ChatMessageToken& link) {
    items.push_back({ChatMenuItem::Kind::openLink, localize("ChatContextMenuOpenLink"), link.url});
  };
  if (auto matching = linkMatchingSelection(links, pointedAt);
      matching && isOpenableChatLink(matching->url, schemes)) {
    openOne(*matching);
    return items;
  }
  if (links.size() == 1) {
    if (isOpenableChatLink(links.front().url, schemes))
      openOne(links.front());
    return items;
  }
  const std::string format = localize("ChatContextMenuOpenLinkFormat");
  for (const auto& link : links) {
    if (!isOpenableChatLink(link.url, schemes))
      continue;
    std::string label = format;
    const std::string shown = shortenedLinkLabel(link.text);
    for (std::size_t at = label.find("%@"); at != std::string::npos; at = label.find("%@", at + shown.size()))
      label.replace(at, 2, shown);
    items.push_back({ChatMenuItem::Kind::openLink, std::move(label), link.url});
  }
  return items;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    std::size_t length = 1;
    decodeAt(text, i, length);
    i += length;
  }
  return count;
}

std::string firstCharacters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) {
    std::size_t length = 1;
    decodeAt(text, i, length);
    i += length;
  }
  return std::string(text.substr(0, i));
}

std::string trimmedWhitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 1;
    if (!isWhitespace(decodeAt(text, begin, length)))
      break;
    begin += length;
  }
  std::size_t end = begin;
  std::size_t lastNonSpace = begin;
  while (end < text.size()) {
    std::size_t length = 1;
    const bool space = isWhitespace(decodeAt(text, end, length));
    end += length;
    if (!space)
      lastNonSpace = end;
  }
  return std::string(text.substr(begin, lastNonSpace - begin));
}

}  // namespace orvanta
