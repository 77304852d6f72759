#include "client/transport/channels/janus_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/transport/channel_test_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

class JanusChannelTest : public ::testing::Test {
 protected:
  test::ChannelTestRegistry registry_;
  std::shared_ptr<JanusChannel> channel_ = registry_.make<JanusChannel>();
  test::LogCapture log_;
};

TEST_F(JanusChannelTest, InboundEventsReachTheMediaServiceWholeAndAreLoggedWithoutCredentials) {
  const Json data = Json::parse(
      R"(["janus", {"value": {"janus": "trickle", "token": "tok-secret-1", "sdp": "a=ice-pwd:pw-secret-2\r\n"}}, "k"])");
  channel_->handleEvent("pub", data, {});
  EXPECT_EQ(registry_.media->messages(), std::vector<std::string>{data.dump()});
  ASSERT_TRUE(log_.waitForContaining("Janus Channel", "Signalling data <- "));
  for (const auto& entry : log_.entries()) {
    EXPECT_EQ(entry.message.find("tok-secret-1"), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("pw-secret-2"), std::string::npos) << entry.message;
  }
  // The subscription answer does nothing here.
  channel_->handleSubscribeAck(Json::parse(R"([null, {"sharedData": {}}])"));
  EXPECT_TRUE(registry_.socket->emitted().empty());
  EXPECT_EQ(registry_.media->messages().size(), 1u);
}

TEST_F(JanusChannelTest, OutboundMessagesBecomeEventsOfTheirName) {
  channel_->sendChannelMessage("message", R"(["janus", [{"janus": "attach"}, 2]])");
  auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, "message");
  EXPECT_EQ(sent[0].items, Json::parse(R"(["janus", [{"janus": "attach"}, 2]])"));
  sent[0].completion(Json::array({"NO ACK"}));
  EXPECT_TRUE(log_.waitFor(
      "Janus Channel",
      R"(sendChannelMessage 'message' '["janus",[{"janus":"attach"},2]]' acknowledged: ["NO ACK"])"));

  struct Row {
    const char* message;
    const char* logged;  // empty: dropped without a line
  };
  const std::vector<Row> rows = {
      {R"({"janus": "attach"})", R"(Bad json: {"janus":"attach"})"},
      {R"("text")", R"(Bad json: "text")"},
      {R"(["janus"])", ""},
      {R"([1, []])", ""},
      {R"(["janus", {}])", ""},
      {"not json", "Failed to decode message: "},
      {R"(["janus", [1e999]])", "Failed to decode message: "},
      {"", "Failed to decode message: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    const auto decoded = JanusChannel::decodeOutbound(row.message);
    EXPECT_FALSE(decoded.message.has_value());
    EXPECT_TRUE(decoded.error.starts_with(row.logged)) << decoded.error;
    EXPECT_EQ(decoded.error.empty(), std::string(row.logged).empty());
    channel_->sendChannelMessage("message", row.message);
  }
  EXPECT_EQ(registry_.socket->emitted().size(), 1u);
  EXPECT_TRUE(log_.waitForContaining("Janus Channel", "Failed to decode message: "));
}

}  // namespace
}  // namespace orvanta
