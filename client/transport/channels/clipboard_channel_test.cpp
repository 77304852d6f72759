#include "client/transport/channels/clipboard_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/transport/channels/recording_channel_delegates.h"
#include "client/transport/fake_transport_registry.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

class ClipboardChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { channel->setDelegate(delegate); }

  test::FakeTransportRegistry registry;
  std::shared_ptr<ClipboardChannel> channel = std::make_shared<ClipboardChannel>(registry.provider());
  std::shared_ptr<test::RecordingChannelDelegates> delegate =
      std::make_shared<test::RecordingChannelDelegates>();
};

TEST_F(ClipboardChannelTest, TheSubscriptionSwitchesOnWithOneAndOffWithAnyOtherInteger) {
  struct Case {
    const char* answer;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {R"([null, {"sharedData": {"syncEnabled": {"value": 1}}}])", {"clipboard:on"}},
      {R"([null, {"sharedData": {"syncEnabled": {"value": 0}}}])", {"clipboard:off"}},
      {R"([null, {"sharedData": {"syncEnabled": {"value": 2}}}])", {"clipboard:off"}},
      {R"([null, {"sharedData": {"syncEnabled": {"value": -1}}}])", {"clipboard:off"}},
      {R"([null, {"sharedData": {"syncEnabled": {"value": true}}}])", {}},
      {R"([null, {"sharedData": {"syncEnabled": {"value": 1.0}}}])", {}},
      {R"([null, {"sharedData": {"syncEnabled": 1}}])", {}},
      {R"([null, {"sharedData": {}}])", {}},
      {R"([null, {"options": {}}])", {}},
      {R"([null])", {}},
  };
  for (const auto& c : cases) {
    delegate->clear();
    channel->childSubscribeHandler(Json::parse(c.answer));
    EXPECT_EQ(delegate->calls(), c.calls) << c.answer;
  }
}

TEST_F(ClipboardChannelTest, APublishedSwitchTakesOnlyOneOrZero) {
  struct Case {
    const char* message;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {R"(["clipboard", {"value": 1}, "syncEnabled"])", {"clipboard:on"}},
      {R"(["clipboard", {"value": 0}, "anything"])", {"clipboard:off"}},
      {R"(["clipboard", {"value": 2}, "syncEnabled"])", {}},
      {R"(["clipboard", {"value": "1"}, "syncEnabled"])", {}},
      {R"(["clipboard", {"value": 1}, {"value": 7}, {"value": 0}, "syncEnabled"])",
       {"clipboard:on", "clipboard:off"}},
      {R"(["clipboard", {"value": 1}, 4])", {}},
      {R"(["clipboard", {"value": 1}])", {}},
  };
  for (const auto& c : cases) {
    delegate->clear();
    channel->pubEventHandler(Json::parse(c.message), {});
    EXPECT_EQ(delegate->calls(), c.calls) << c.message;
  }
}

TEST_F(ClipboardChannelTest, ACopiedTextGoesOutWholeAsContents) {
  const std::string text = "line one\nzwei – ✓\n" + std::string(100000, 'x');
  channel->syncClipboard(text);
  auto emitted = registry.socket->emitted();
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].event, "request-set");
  ASSERT_EQ(emitted[0].items[1].size(), 4u);
  EXPECT_EQ(emitted[0].items[0], "clipboard");
  EXPECT_EQ(emitted[0].items[1][0], "contents");
  EXPECT_EQ(emitted[0].items[1][1], text);
  EXPECT_EQ(emitted[0].items[1][3], "test");
}

}  // namespace
}  // namespace orvanta
