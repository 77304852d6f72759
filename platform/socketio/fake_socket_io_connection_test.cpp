#include "platform/socketio/fake_socket_io_connection.h"

#include <gtest/gtest.h>

namespace platform::socketio {
namespace {

using namespace std::chrono_literals;

// The fake behaves as the real client does where code under test can tell: emits while not connected go
// nowhere and say so, acknowledgements complete once, events reach every-event handlers first.
TEST(FakeSocketIoConnectionTest, PlaysServerAndTransportForCodeUnderTest) {
  FakeSocketIoConnection fake;
  SocketIoConnection& connection = fake;
  std::vector<std::string> seen;
  connection.onAny([&](const std::string& event, const Json&) { seen.push_back("any " + event); });
  connection.on("_ping", [&](const Json&, const SocketAckEmitter& ack) {
    seen.push_back("_ping");
    ack(Json::array({"pong"}));
  });

  std::optional<bool> sent;
  connection.emit("early", Json::array(), [&](bool wentOut) { sent = wentOut; });
  EXPECT_EQ(sent, false);
  EXPECT_TRUE(fake.emitted().empty());

  connection.connect(Json{{"token", "t"}});
  EXPECT_EQ(fake.connectAuth(), (Json{{"token", "t"}}));
  fake.simulateConnected("/room", "sid-1");
  EXPECT_EQ(connection.status(), SocketIoStatus::connected);
  EXPECT_EQ(connection.sid(), "sid-1");

  std::vector<SocketAckResult> results;
  connection.emitWithAck("request-set", Json::array({"chat", 1}), 2s,
                         [&](const SocketAckResult& result) { results.push_back(result); });
  ASSERT_EQ(fake.emitted().size(), 1u);
  EXPECT_EQ(fake.emitted()[0].event, "request-set");
  EXPECT_EQ(fake.emitted()[0].items, Json::array({"chat", 1}));
  EXPECT_EQ(fake.emitted()[0].ackTimeout, std::chrono::duration<double>(2));
  EXPECT_TRUE(fake.answerAck(0, Json::array({"NO ACK"})));
  EXPECT_FALSE(fake.timeOutAck(0));  // completed already
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].answered());

  EXPECT_EQ(fake.injectEvent("_ping", Json::array(), true), Json::array({"pong"}));
  fake.setStatus(SocketIoStatus::connecting);
  EXPECT_EQ(seen, (std::vector<std::string>{"any error", "any statusChange", "any connect", "any _ping",
                                            "_ping", "any statusChange"}));
}

}  // namespace
}  // namespace platform::socketio
