#include "client/transport/channels/state_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/transport/channels/recording_channel_delegates.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
using namespace std::chrono_literals;

class RecordingStateDelegate final : public StateChannelDelegate {
 public:
  void insertFocusOnChat(bool focusOnChat) override {
    record(std::string("focus:") + (focusOnChat ? "true" : "false"));
  }
  void streamPaused() override { record("paused"); }
  void streamResumed() override { record("resumed"); }

  std::vector<std::string> calls() const {
    std::lock_guard guard(lock_);
    return calls_;
  }
  void clear() {
    std::lock_guard guard(lock_);
    calls_.clear();
  }

 private:
  void record(std::string call) {
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};

class StateChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock->advance(1000s);
    channel->setStateDelegate(delegate);
  }

  // The published request-set items of every emit so far, without their timestamp.
  std::vector<Json> published() const {
    std::vector<Json> all;
    for (const auto& emit : registry.socket->emitted()) {
      EXPECT_EQ(emit.event, "request-set");
      Json items = emit.items[1];
      items.erase(items.size() - 2);  // the timestamp
      all.push_back(Json::array({emit.items[0], items}));
    }
    return all;
  }

  test::FakeTransportRegistry registry;
  std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
  std::shared_ptr<StateChannel> channel = std::make_shared<StateChannel>(registry.provider(), clock);
  std::shared_ptr<RecordingStateDelegate> delegate = std::make_shared<RecordingStateDelegate>();
};

TEST_F(StateChannelTest, SharedDataAndPublishedStreamReachTheStateLoop) {
  struct Case {
    const char* message;
    bool subscription;  // a subscription answer rather than a "pub"
    std::vector<std::string> calls;
    bool error;
  };
  const std::vector<Case> cases = {
      {R"([null, {"sharedData": {"focus-on-chat": {"value": false}}}])", true, {"focus:false"}, false},
      {R"([null, {"sharedData": {"focus-on-chat": {"value": true}}}])", true, {"focus:true"}, false},
      {R"([null, {"sharedData": {}}])", true, {"focus:true"}, false},
      {R"([null, {"sharedData": {"room": "open", "stream": {"value": "paused"}}}])",
       true,
       {"focus:true"},
       false},
      {R"([null, {"sharedData": {"focus-on-chat": true}}])", true, {}, true},
      {R"([null, {"sharedData": {"focus-on-chat": {"value": "false"}}}])", true, {}, true},
      {R"([null, {"sharedData": {"focus-on-chat": {}}}])", true, {}, true},
      {R"([null, {"sharedData": [1]}])", true, {}, false},
      {R"([null, {"options": {}}])", true, {}, false},
      {R"([null, "x"])", true, {}, false},
      {R"([null])", true, {}, false},
      {R"(["state", {"stream": {"value": "paused"}}])", false, {"paused"}, false},
      {R"(["state", {"stream": {"value": "broadcasting"}}])", false, {"resumed"}, false},
      {R"(["state", {"stream": {"value": "live"}}])", false, {}, false},
      {R"(["state", {"stream": {}}])", false, {}, false},
      {R"(["state", {"stream": "paused"}])", false, {}, false},
      {R"(["state", {"room": "open"}])", false, {}, false},
      {R"(["state", "paused"])", false, {}, false},
      {R"(["state"])", false, {}, false},
  };
  for (const auto& c : cases) {
    delegate->clear();
    test::LogCapture log;
    const Json message = Json::parse(c.message);
    if (c.subscription)
      channel->childSubscribeHandler(message);
    else
      channel->pubEventHandler(message, {});
    EXPECT_EQ(delegate->calls(), c.calls) << c.message;
    test::settle(log);
    bool error = false;
    bool debugLine = false;
    for (const auto& entry : log.entries()) {
      if (entry.component != "State Channel")
        continue;
      error |= entry.verbosity == LoggerVerbosity::error &&
               entry.message.starts_with("Error decoding server message: ");
      debugLine |= entry.message ==
                   (c.subscription ? "childSubscribeHandler: " : "Data from chat info: ") + message.dump();
    }
    EXPECT_EQ(error, c.error) << c.message;
    EXPECT_TRUE(debugLine) << c.message;
  }
}

TEST_F(StateChannelTest, NothingReachesAGoneDelegate) {
  delegate.reset();
  channel->childSubscribeHandler(Json::parse(R"([null, {"sharedData": {}}])"));
  channel->pubEventHandler(Json::parse(R"(["state", {"stream": {"value": "paused"}}])"), {});
  EXPECT_EQ(channel->stateDelegate(), nullptr);
}

TEST_F(StateChannelTest, TheSendsPublishTheirWireFormsAndReadTheAcknowledgement) {
  std::vector<std::string> results;
  auto report = [&](const char* name) {
    return
        [&results, name](bool ok) { results.push_back(std::string(name) + ":" + (ok ? "true" : "false")); };
  };
  channel->saveFocusOnChat(false);
  channel->sendStreamPausedState(report("paused"));
  channel->sendStreamState(report("broadcasting"));
  channel->sendRcInterruptPolicy(true, report("rc"));
  channel->sendRcInterruptPolicy(false, report("rc"));
  EXPECT_EQ(published(), std::vector<Json>({
                             Json::parse(R"(["state", ["focus-on-chat", false, "test"]])"),
                             Json::parse(R"(["state", [{"room": "open", "stream": "paused",
                                                        "broadcast": "paused"}, "test"]])"),
                             Json::parse(R"(["state", [{"room": "open", "stream": "broadcasting",
                                                        "broadcast": "live"}, "test"]])"),
                             Json::parse(R"(["state", [{"rcinterrupt": true}, "test"]])"),
                             Json::parse(R"(["state", [{"rcinterrupt": false}, "test"]])"),
                         }));
  const auto emitted = registry.socket->emitted();
  EXPECT_TRUE(emitted[1].items[1][1].is_number_integer());
  EXPECT_FALSE(emitted[0].completion);  // saving the focus waits for nothing
  emitted[1].completion(Json::array({"NO ACK"}));
  emitted[2].completion(Json::array());
  emitted[3].completion(Json::array({42, "NO ACK"}));
  emitted[4].completion(Json::array({{{"ok", true}}}));
  EXPECT_EQ(results, std::vector<std::string>({"paused:false", "broadcasting:true", "rc:true", "rc:true"}));
}

TEST_F(StateChannelTest, TheBandwidthMeanIsPublishedAtMostEveryTwentySecondsAfterAStreamStart) {
  channel->addSentTilesSample(10);
  channel->addSentTilesSample(15);
  channel->sendHostBandwidth();  // no stream started yet
  EXPECT_TRUE(published().empty());

  channel->markStreamStarted();
  clock->advance(20s);
  channel->sendHostBandwidth();  // not more than 20 s
  EXPECT_TRUE(published().empty());

  test::LogCapture log;
  clock->advance(1ms);
  channel->sendHostBandwidth();
  ASSERT_EQ(published().size(), 1u);
  EXPECT_EQ(published()[0], Json::parse(R"(["state", [{"hostBandwidth": "12.5 kB/s"}, "test"]])"));
  registry.socket->emitted()[0].completion(Json::array({"ok"}));
  EXPECT_TRUE(log.waitFor("State Channel", R"(request-set hostBandwidth 12.5 kbps. response: ["ok"])"));

  clock->advance(10s);
  channel->sendHostBandwidth();  // within 20 s of the last publication
  EXPECT_EQ(published().size(), 1u);

  // The window holds the newest five samples.
  for (double sample : {100.0, 1.0, 2.0, 3.0, 4.0, 5.0})
    channel->addSentTilesSample(sample);
  EXPECT_EQ(channel->sentTilesMean(), 3.0);
  clock->advance(11s);
  channel->sendHostBandwidth();
  ASSERT_EQ(published().size(), 2u);
  EXPECT_EQ(published()[1][1][0], Json::parse(R"({"hostBandwidth": "3 kB/s"})"));
}

TEST_F(StateChannelTest, AnEmptyWindowPublishesNothingAndKeepsThePublicationDue) {
  channel->markStreamStarted();
  clock->advance(30s);
  channel->sendHostBandwidth();
  EXPECT_TRUE(published().empty());
  EXPECT_EQ(channel->sentTilesMean(), std::nullopt);
  channel->addSentTilesSample(7.25);
  channel->sendHostBandwidth();
  ASSERT_EQ(published().size(), 1u);
  EXPECT_EQ(published()[0][1][0], Json::parse(R"({"hostBandwidth": "7.25 kB/s"})"));
}

TEST(StateChannelText, TheMeanTakesItsShortestDecimalForm) {
  EXPECT_EQ(StateChannel::bandwidthText(3), "3 kB/s");
  EXPECT_EQ(StateChannel::bandwidthText(0.1), "0.1 kB/s");
  EXPECT_EQ(StateChannel::bandwidthText(1.0 / 3), "0.3333333333333333 kB/s");
}

}  // namespace
}  // namespace orvanta
