#include "client/ui/collaboration/chat_message_tokens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using T = ChatMessageToken;

std::string joined(const std::vector<T>& tokens) {
  std::string text;
  for (const auto& token : tokens)
    text += token.text;
  return text;
}

std::string localize(std::string_view key) {
  return "<" + std::string(key) + ">";
}

TEST(ChatMessageTokensTest, CutsMessagesIntoRunsAndLinks) {
  struct Case {
    std::string message;
    std::vector<T> tokens;
  };
  const std::vector<Case> cases = {
      {"", {T::plain("")}},
      {"no links here", {T::plain("no links here")}},
      {"see https://a.example/x, ok", {T::plain("see "), T::link("https://a.example/x,"), T::plain(" ok")}},
      {"https://a.example and http://b.example",
       {T::link("https://a.example"), T::plain(" and "), T::link("http://b.example")}},
      {"write mailto:help@example.com.", {T::plain("write "), T::link("mailto:help@example.com.")}},
      // Letter case matters; other schemes stay text, including ones the desktop could hand to any program.
      {"HTTPS://a.example", {T::plain("HTTPS://a.example")}},
      {"ftp://files.example file:///etc/passwd javascript:alert(1)",
       {T::plain("ftp://files.example file:///etc/passwd javascript:alert(1)")}},
      // A scheme and colon need something after them.
      {"http: x https:", {T::plain("http: x https:")}},
      {"tab\thttp://a.example\nnext", {T::plain("tab\t"), T::link("http://a.example"), T::plain("\nnext")}},
      // An address written inside another is part of the outer link, once.
      {"https://a.example/?next=http://b.example z",
       {T::link("https://a.example/?next=http://b.example"), T::plain(" z")}},
      // Unicode white space ends a link; other characters do not.
      {"http://a.example/\xC3\xA9t\xC3\xA9\xC2\xA0next",
       {T::link("http://a.example/\xC3\xA9t\xC3\xA9"), T::plain("\xC2\xA0next")}},
  };
  for (const auto& c : cases) {
    const auto tokens = parseMessageTokens(c.message);
    EXPECT_EQ(tokens, c.tokens) << c.message;
    EXPECT_EQ(joined(tokens), c.message) << c.message;
  }
}

TEST(ChatMessageTokensTest, OnlyWebAndMailLinksMayBeOpened) {
  struct Case {
    std::string url;
    bool openable;
  };
  const std::vector<Case> cases = {
      {"https://a.example/path?q=1", true}, {"http://a.example", true},
      {"mailto:help@example.com", true},    {"https:", false},
      {"https:a.example", false},           {"https://", false},
      {"https:///etc/passwd", false},       {"ftp://files.example", false},
      {"file:///etc/passwd", false},        {"HTTPS://a.example", false},
      {"https://a.example/\x01", false},    {"https://a.example/ x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isOpenableChatLink(c.url), c.openable) << c.url;
}

TEST(ChatMessageTokensTest, PointedAtTextPrefersTheSelectionAndIgnoresLongClipboards) {
  EXPECT_EQ(selectedOrCopiedText(std::string("sel"), std::string("clip")), "sel");
  EXPECT_EQ(selectedOrCopiedText(std::string(""), std::string("clip")), "clip");
  EXPECT_EQ(selectedOrCopiedText(std::nullopt, std::string(199, 'x')), std::string(199, 'x'));
  EXPECT_EQ(selectedOrCopiedText(std::nullopt, std::string(200, 'x')), std::nullopt);
  EXPECT_EQ(selectedOrCopiedText(std::nullopt, std::string("")), std::nullopt);
  EXPECT_EQ(selectedOrCopiedText(std::nullopt, std::nullopt), std::nullopt);
}

TEST(ChatMessageTokensTest, LinkLabelsAreShortenedAfterFiftyCharacters) {
  EXPECT_EQ(shortenedLinkLabel(std::string(50, 'a')), std::string(50, 'a'));
  EXPECT_EQ(shortenedLinkLabel(std::string(51, 'a')), std::string(47, 'a') + "...");
  // Characters, not bytes: a cut never splits one.
  const std::string wide = std::string("\xC3\xA9") + std::string(50, 'b');
  EXPECT_EQ(shortenedLinkLabel(wide), "\xC3\xA9" + std::string(46, 'b') + "...");
}

TEST(ChatMessageTokensTest, ContextMenuOffersCopyThenTheLinksThatCanOpen) {
  using K = ChatMenuItem::Kind;
  const std::string two = "first https://a.example then http://b.example/page";
  struct Case {
    std::string name;
    std::string message;
    std::optional<std::string> pointedAt;
    std::vector<ChatMenuItem> items;
  };
  const std::vector<Case> cases = {
      {"no links", "hello", std::nullopt, {{K::copy, "<ChatContextMenuCopy>", ""}}},
      {"two links, nothing pointed at",
       two,
       std::nullopt,
       {{K::copy, "<ChatContextMenuCopy>", ""},
        {K::separator, "", ""},
        {K::openLink, "<ChatContextMenuOpenLinkFormat>", "https://a.example"},
        {K::openLink, "<ChatContextMenuOpenLinkFormat>", "http://b.example/page"}}},
      {"the copied second link",
       two,
       std::string("  http://b.example/page\n"),
       {{K::copy, "<ChatContextMenuCopy>", ""},
        {K::separator, "", ""},
        {K::openLink, "<ChatContextMenuOpenLink>", "http://b.example/page"}}},
      {"a sentence holding the first link",
       two,
       std::string("look at https://a.example please"),
       {{K::copy, "<ChatContextMenuCopy>", ""},
        {K::separator, "", ""},
        {K::openLink, "<ChatContextMenuOpenLink>", "https://a.example"}}},
      {"one link",
       "go to https://a.example",
       std::string("unrelated"),
       {{K::copy, "<ChatContextMenuCopy>", ""},
        {K::separator, "", ""},
        {K::openLink, "<ChatContextMenuOpenLink>", "https://a.example"}}},
      {"one link that cannot open",
       "go to https:x",
       std::nullopt,
       {{K::copy, "<ChatContextMenuCopy>", ""}, {K::separator, "", ""}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chatMessageContextMenu(c.message, c.pointedAt, localize), c.items) << c.name;
}

TEST(ChatMessageTokensTest, FormatLabelNamesEachShortenedLinkWherePlaceholdersAre) {
  const std::string longLink = "https://a.example/" + std::string(60, 'p');
  const auto items = chatMessageContextMenu(
      "https://b.example " + longLink, std::nullopt,
      [](std::string_view key) { return key == "ChatContextMenuOpenLinkFormat" ? "Open %@ (%@)" : ""; });
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2].label, "Open https://b.example (https://b.example)");
  const auto shown = longLink.substr(0, 47) + "...";
  EXPECT_EQ(items[3].label, "Open " + shown + " (" + shown + ")");
  EXPECT_EQ(items[3].url, longLink);
}

TEST(ChatMessageTokensTest, TrimsUnicodeSpaceAndCountsCharacters) {
  EXPECT_EQ(trimmedWhitespace(" \t\n word  here \r\n\xC2\xA0"), "word  here");
  EXPECT_EQ(trimmedWhitespace(" \n "), "");
  EXPECT_EQ(characterCount("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(firstCharacters("a\xC3\xA9\xE2\x82\xAC", 2), "a\xC3\xA9");
  // A truncated sequence counts byte by byte instead of reading past the end.
  EXPECT_EQ(characterCount("a\xE2\x82"), 3u);
}

}  // namespace
}  // namespace orvanta
