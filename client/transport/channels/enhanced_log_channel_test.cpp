#include "client/transport/channels/enhanced_log_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "client/transport/fake_transport_registry.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

TEST(EnhancedLogChannelTest, AChunkGoesUpAsOneCommandAndItsAnswerSaysWhetherItIsSynced) {
  test::FakeTransportRegistry registry;
  auto channel = std::make_shared<EnhancedLogChannel>(registry.provider());
  std::vector<Json> events;
  for (int i = 0; i < 200; ++i)
    events.push_back(Json{{"type", "click"}, {"n", i}});

  struct Row {
    const char* name;
    Json answer;
    bool synced;
  };
  const std::vector<Row> rows = {{"empty answer", Json::array(), true},
                                 {"ok", Json::array({"OK"}), true},
                                 {"not a text", Json::array({1}), true},
                                 {"time-out", Json::array({"NO ACK"}), false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    registry.socket->clearEmitted();
    std::optional<bool> result;
    channel->uploadChunk(events, false, [&](bool success) { result = success; });
    const auto sent = registry.socket->emitted();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].event, "command");
    EXPECT_EQ(sent[0].timeout, 2);
    EXPECT_EQ(sent[0].items[0], "enhanced_log");
    EXPECT_EQ(sent[0].items[1], "uploadChunkedData");
    EXPECT_EQ(sent[0].items[2]["data"].size(), 200u);
    EXPECT_EQ(sent[0].items[2]["data"][199]["n"], 199);
    EXPECT_EQ(sent[0].items[2]["isLastChunk"], false);
    EXPECT_FALSE(result);
    sent[0].completion(row.answer);
    EXPECT_EQ(result, row.synced);
  }

  registry.socket->clearEmitted();
  channel->uploadChunk({}, true, nullptr);
  EXPECT_EQ(registry.socket->emitted().at(0).items,
            Json::parse(R"(["enhanced_log", "uploadChunkedData", {"data": [], "isLastChunk": true}])"));

  // Without a socket client nothing can answer: the upload fails at once.
  registry.socket->manager = false;
  std::optional<bool> result;
  channel->uploadChunk({Json{{"a", 1}}}, false, [&](bool success) { result = success; });
  EXPECT_EQ(result, false);
}

}  // namespace
}  // namespace orvanta
