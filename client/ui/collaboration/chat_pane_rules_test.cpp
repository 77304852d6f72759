#include "client/ui/collaboration/chat_pane_rules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using F = ChatInputFocus;
using K = ChatInputKey;

TEST(ChatPaneRulesTest, InputRowKeysFollowFocusAndText) {
  struct Case {
    K key;
    bool shift;
    F focus;
    bool textEmpty;
    ChatInputKeyOutcome outcome;
  };
  const std::vector<Case> cases = {
      // Tab forwards.
      {K::tab, false, F::textField, false, {true, F::sendButton, false, false}},
      {K::tab, false, F::textField, true, {true, F::none, false, true}},
      {K::tab, false, F::sendButton, false, {false, F::none, false, true}},
      {K::tab, false, F::container, true, {true, F::textField, false, false}},
      {K::tab, false, F::none, true, {true, F::textField, false, false}},
      // Backwards, by Shift or by the back-tab key.
      {K::tab, true, F::textField, false, {true, F::container, false, false}},
      {K::backtab, false, F::textField, true, {true, F::container, false, false}},
      {K::backtab, false, F::sendButton, false, {true, F::textField, false, false}},
      {K::tab, true, F::container, false, {false, F::container, false, false}},
      {K::tab, true, F::none, false, {false, F::none, false, false}},
      // Space.
      {K::space, false, F::container, true, {true, F::textField, false, false}},
      {K::space, false, F::sendButton, false, {true, F::textField, true, false}},
      {K::space, false, F::sendButton, true, {true, F::sendButton, false, false}},
      {K::space, false, F::textField, false, {false, F::textField, false, false}},
      {K::space, false, F::none, false, {false, F::none, false, false}},
      // Return.
      {K::returnKey, false, F::container, false, {true, F::textField, false, false}},
      {K::returnKey, true, F::textField, false, {false, F::textField, false, false}},
      {K::returnKey, false, F::textField, false, {true, F::textField, true, false}},
      {K::returnKey, false, F::textField, true, {true, F::textField, false, false}},
      {K::returnKey, false, F::sendButton, false, {true, F::textField, true, false}},
      {K::returnKey, false, F::sendButton, true, {true, F::sendButton, false, false}},
      {K::returnKey, false, F::none, false, {false, F::none, false, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chatInputKeyOutcome(c.key, c.shift, c.focus, c.textEmpty, true), c.outcome)
        << "key " << static_cast<int>(c.key) << " shift " << c.shift << " focus " << static_cast<int>(c.focus)
        << " empty " << c.textEmpty;
  }
}

TEST(ChatPaneRulesTest, DisabledRowLeavesEveryKeyAlone) {
  for (auto key : {K::tab, K::backtab, K::space, K::returnKey}) {
    for (auto focus : {F::none, F::container, F::textField, F::sendButton}) {
      const auto outcome = chatInputKeyOutcome(key, false, focus, false, false);
      EXPECT_FALSE(outcome.handled);
      EXPECT_FALSE(outcome.send);
      EXPECT_FALSE(outcome.tabForward);
    }
  }
  EXPECT_FALSE(chatSendButtonEnabled(false, false));
  EXPECT_FALSE(chatSendButtonEnabled(true, true));
  EXPECT_TRUE(chatSendButtonEnabled(true, false));
}

TEST(ChatPaneRulesTest, RowHeightGrowsOnlyAboveTheDefaultSize) {
  EXPECT_DOUBLE_EQ(chatInputRowHeight(0.5), 30);
  EXPECT_DOUBLE_EQ(chatInputRowHeight(0.8), 30);
  EXPECT_DOUBLE_EQ(chatInputRowHeight(1.5), 45);
}

TEST(ChatPaneRulesTest, ArrowKeysWalkThroughTheTranscript) {
  struct Case {
    std::optional<int> selected;
    int count;
    bool up;
    std::optional<int> next;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 3, false, 0},
      {std::nullopt, 3, true, 2},
      {0, 3, false, 1},
      {1, 3, false, 2},
      {2, 3, false, 2},
      {0, 3, true, 0},
      {2, 3, true, 1},
      {std::nullopt, 0, true, std::nullopt},
      // A selection left over from a longer conversation is brought back into range first.
      {7, 3, false, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(moveChatSelection(c.selected, c.count, c.up), c.next)
        << c.selected.value_or(-1) << " of " << c.count << (c.up ? " up" : " down");
}

TEST(ChatPaneRulesTest, SendsTrimmedTextAndKeepsAtMostFiveThousandCharacters) {
  EXPECT_EQ(chatTextToSend("  \n\t "), std::nullopt);
  EXPECT_EQ(chatTextToSend(""), std::nullopt);
  EXPECT_EQ(chatTextToSend("  hello there \n"), "hello there");
  const std::string long6000(6000, 'x');
  EXPECT_EQ(chatUnsentCopy(long6000).size(), 5000u);
  EXPECT_EQ(chatTextToSend(long6000)->size(), 6000u);
  std::string wide;
  for (int i = 0; i < 5001; ++i)
    wide += "\xC3\xA9";
  EXPECT_EQ(chatUnsentCopy(wide).size(), 10000u);
}

TEST(ChatPaneRulesTest, SpokenLabelsAndHints) {
  const auto localize = [](std::string_view key) { return "[" + std::string(key) + "]"; };
  EXPECT_EQ(chatMessageAccessibilityLabel(false, "Anna", "Hello", "2:05:09 PM", localize),
            "[AgentChatName] Anna. [MessageText] Hello. [MessageChatDate] 2:05:09 PM.");
  EXPECT_EQ(chatMessageAccessibilityLabel(true, "Me", "Hi", "t", localize),
            "[UserChatName] Me. [MessageText] Hi. [MessageChatDate] t.");
  EXPECT_EQ(chatTranscriptHint(true, localize), "[ChatNoMessagesYet]");
  EXPECT_EQ(chatTranscriptHint(false, localize),
            "[ListOfMessages]. [MostRecentMessageAppearsAtTheBottom]. Use up and down arrow keys to navigate "
            "between "
            "messages, or tap to select a message");
}

TEST(ChatPaneRulesTest, NewMessagesAreReportedOnlyWhileSomeAreThere) {
  EXPECT_TRUE(chatReportsLatestMessage(1, false));
  EXPECT_FALSE(chatReportsLatestMessage(0, true));
  EXPECT_FALSE(chatReportsLatestMessage(2, true));
  EXPECT_FALSE(chatLatestMessageFocus(false, true));
  EXPECT_TRUE(chatLatestMessageFocus(true, true));
  EXPECT_FALSE(chatLatestMessageFocus(true, false));
}

TEST(ChatPaneRulesTest, BubblesSquareTheSendersTopCorner) {
  using P = ChatPoint;
  const auto right = chatBubbleSquareCorner(ChatBubbleSide::right, 0, 0, 100, 10);
  EXPECT_EQ(right, (std::array<P, 4>{P{90, 0}, P{100, 0}, P{100, 10}, P{90, 0}}));
  const auto left = chatBubbleSquareCorner(ChatBubbleSide::left, 0, 0, 100, 10);
  EXPECT_EQ(left, (std::array<P, 4>{P{10, 0}, P{0, 10}, P{0, 0}, P{10, 0}}));
  EXPECT_EQ(chatBubbleRoundedCorners(ChatBubbleSide::left) & 1, 0);
  EXPECT_EQ(chatBubbleRoundedCorners(ChatBubbleSide::right) & 2, 0);
  EXPECT_EQ(chatBubbleRoundedCorners(ChatBubbleSide::left) | chatBubbleRoundedCorners(ChatBubbleSide::right),
            15);
}

}  // namespace
}  // namespace orvanta
