#include "client/transport/channels/viewers_channel.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/transport/channel_test_registry.h"
#include "client/transport/channels/connections_channel.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

// Records the calls in order, as the session loop would take them.
class RecordingViewersDelegate final : public ViewersChannelDelegate {
 public:
  void didRequestUpdateViewers(std::vector<Viewer> viewers) override {
    std::string text = "update[";
    for (const auto& viewer : viewers)
      text += viewer.description() + ";";
    calls.push_back(text + "]");
  }
  void didRequestAddViewer(Viewer viewer) override { calls.push_back("add " + viewer.description()); }
  void didRequestRemoveViewer(std::string identifier) override { calls.push_back("remove " + identifier); }

  std::vector<std::string> calls;
};

Viewer viewer(std::string name, std::string id, std::optional<std::string> sig = std::nullopt) {
  return Viewer{std::move(name), std::move(id), 0, std::move(sig)};
}

TEST(ViewerItemTest, ParsesTheItemsFieldsAndRejectsMissingOrMistypedOnes) {
  struct Row {
    const char* item;
    std::optional<Viewer> expected;
  };
  const std::vector<Row> rows = {
      {R"({"cid": "c1", "name": "Ann"})", viewer("Ann", "c1")},
      {R"({"cid": "c1", "name": "Ann", "sig": "s-1", "extra": [1]})", viewer("Ann", "c1", "s-1")},
      {R"({"cid": "c1", "name": "Ann", "sig": 7})", viewer("Ann", "c1")},
      {R"({"cid": "c1", "name": "Ann", "sig": null})", viewer("Ann", "c1")},
      {R"({"cid": "", "name": ""})", viewer("", "")},
      {R"({"cid": "c1"})", std::nullopt},
      {R"({"name": "Ann"})", std::nullopt},
      {R"({"cid": 1, "name": "Ann"})", std::nullopt},
      {R"({"cid": "c1", "name": ["Ann"]})", std::nullopt},
      {R"("c1")", std::nullopt},
      {R"(null)", std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ViewersChannel::parseViewer(Json::parse(row.item)), row.expected) << row.item;
}

TEST(ViewerItemTest, ListsFromSubscriptionAnswersAndPubEvents) {
  struct Row {
    const char* data;
    std::vector<Viewer> expected;
  };
  const std::vector<Row> subscriptions = {
      {R"([null, {"sharedData": {"k2": {"value": {"cid": "c2", "name": "Bo"}},
                                 "k1": {"value": {"cid": "c1", "name": "Ann", "sig": "s"}},
                                 "bad": {"value": {"cid": "c3"}}, "odd": {"value": "x"}, "raw": 4}}])",
       {viewer("Bo", "c2"), viewer("Ann", "c1", "s")}},
      {R"([null, {"options": {}}])", {}},
      {R"([null, {"sharedData": [{"value": {"cid": "c1", "name": "Ann"}}]}])", {}},
      {R"([null, "sharedData"])", {}},
      {R"([null])", {}},
      {R"({"sharedData": {}})", {}},
  };
  for (const auto& row : subscriptions)
    EXPECT_EQ(ViewersChannel::viewersFromSubscription(Json::parse(row.data)), row.expected) << row.data;

  const std::vector<Row> pubs = {
      {R"(["viewers", {"value": {"cid": "c1", "name": "Ann"}}, {"value": {"cid": "c2", "name": "Bo"}}, "k"])",
       {viewer("Ann", "c1"), viewer("Bo", "c2")}},
      {R"(["viewers", {"value": {"cid": "c1"}}, {"value": [1]}, {"other": 1}, "k"])", {}},
      {R"({"value": {"cid": "c1", "name": "Ann"}})", {}},
  };
  for (const auto& row : pubs)
    EXPECT_EQ(ViewersChannel::viewersFromPub(Json::parse(row.data)), row.expected) << row.data;

  EXPECT_EQ(ViewersChannel::removedViewerId(Json::parse(R"(["viewers", "c1"])")), "c1");
  EXPECT_EQ(ViewersChannel::removedViewerId(Json::parse(R"(["viewers", "c1", 5])")), std::nullopt);
  EXPECT_EQ(ViewersChannel::removedViewerId(Json::parse(R"([])")), std::nullopt);
}

class ViewersChannelTest : public ::testing::Test {
 protected:
  test::ChannelTestRegistry registry_;
  std::shared_ptr<ViewersChannel> channel_ = registry_.make<ViewersChannel>();
  std::shared_ptr<RecordingViewersDelegate> delegate_ = std::make_shared<RecordingViewersDelegate>();
  test::LogCapture log_;
};

TEST_F(ViewersChannelTest, EventsReachTheDelegateInOrder) {
  channel_->setDelegate(delegate_);
  channel_->handleSubscribeAck(Json::parse(R"([null, {"options": {}}])"));
  channel_->handleSubscribeAck(
      Json::parse(R"([null, {"sharedData": {"k1": {"value": {"cid": "c1", "name": "Ann"}}}}])"));
  channel_->handleEvent(
      "pub", Json::parse(R"(["viewers", {"value": {"cid": "c2", "name": "Bo", "sig": "z"}}, "k2"])"), {});
  channel_->handleEvent("pub", Json::parse(R"(["viewers", {"value": {"cid": "c3"}}, "k3"])"), {});
  channel_->handleEvent("removed", Json::parse(R"(["viewers", "c1"])"), {});
  channel_->handleEvent("removed", Json::parse(R"(["viewers", {"cid": "c2"}])"), {});

  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{
                                  "update[]",
                                  R"(update[Viewer(name: "Ann", id: "c1", latency: 0.0, sig: nil);])",
                                  R"(add Viewer(name: "Bo", id: "c2", latency: 0.0, sig: Optional("z")))",
                                  "remove c1",
                              }));
  EXPECT_TRUE(
      log_.waitFor("Viewers Channel", R"(Failed to parse id and name from added viewer: {"cid":"c3"})"));
  EXPECT_TRUE(log_.waitFor("Viewers Channel", R"(Failed to parse viewer id from: ["viewers",{"cid":"c2"}])"));
}

TEST_F(ViewersChannelTest, WithoutTheSessionLoopJoinsAndLeavesAreLogged) {
  channel_->handleEvent("pub", Json::parse(R"(["viewers", {"value": {"cid": "c2", "name": "Bo"}}, "k2"])"),
                        {});
  EXPECT_TRUE(log_.waitFor("Viewers Channel", "delegate is nil"));
  channel_->setDelegate(delegate_);
  delegate_.reset();
  channel_->handleEvent("removed", Json::parse(R"(["viewers", "c2"])"), {});
  channel_->handleSubscribeAck(Json::parse(R"([null, {}])"));
  EXPECT_TRUE(log_.waitFor("Viewers Channel", R"(childSubscribeHandler: [null,{}])"));
  int nil = 0;
  for (const auto& entry : log_.entries())
    nil += entry.component == "Viewers Channel" && entry.message == "delegate is nil";
  EXPECT_EQ(nil, 2);
}

Json joinEvent(const std::string& id) {
  return Json::array({"viewers", {{"value", {{"cid", id}, {"name", "Tech " + id}}}}, "k-" + id});
}

size_t errorsContaining(const test::LogCapture& log, const std::string& text) {
  size_t count = 0;
  for (const auto& entry : log.entries())
    count += entry.component == "Viewers Channel" && entry.message.find(text) != std::string::npos;
  return count;
}

TEST_F(ViewersChannelTest, ViewersBeyondTheBoundsAreLoggedAndNotHandedOn) {
  channel_->setDelegate(delegate_);
  channel_->handleSubscribeAck(Json::parse(R"([null, {}])"));
  const size_t atOnce = ViewersChannel::kMaximumViewers;
  for (size_t i = 0; i < atOnce + 1; ++i)
    channel_->handleEvent("pub", joinEvent("c" + std::to_string(i)), {});
  // The one too many is refused; one already present may be announced again.
  channel_->handleEvent("pub", joinEvent("c0"), {});
  EXPECT_EQ(delegate_->calls.size(), 1 + atOnce + 1);
  EXPECT_EQ(delegate_->calls.back(), "add " + viewer("Tech c0", "c0").description());
  ASSERT_TRUE(log_.waitForContaining("Viewers Channel", "Viewer refused, more than 50 viewers at once"));
  EXPECT_EQ(errorsContaining(log_, "Viewer refused, more than 50 viewers at once"), 1u);

  // A leave makes room for the next.
  channel_->handleEvent("removed", Json::parse(R"(["viewers", "c1"])"), {});
  channel_->handleEvent("pub", joinEvent("c" + std::to_string(atOnce)), {});
  EXPECT_EQ(delegate_->calls.back(), "add " + viewer("Tech c50", "c50").description());

  // Coming and going, new viewers without end: the bound on different viewers in a session holds.
  channel_->handleSubscribeAck(Json::parse(R"([null, {}])"));
  delegate_->calls.clear();
  for (size_t i = 0; i < 2 * ViewersChannel::kMaximumViewersPerSession; ++i) {
    const std::string id = "v" + std::to_string(i);
    channel_->handleEvent("pub", joinEvent(id), {});
    channel_->handleEvent("removed", Json::array({"viewers", id}), {});
  }
  size_t added = 0;
  for (const auto& call : delegate_->calls)
    added += call.rfind("add ", 0) == 0;
  EXPECT_EQ(added, ViewersChannel::kMaximumViewersPerSession);
  ASSERT_TRUE(log_.waitForContaining("Viewers Channel", "id: \"v999\""));
  EXPECT_EQ(errorsContaining(log_, "more than 500 viewers in this session"),
            ViewersChannel::kMaximumViewersPerSession);

  // A new subscription (the next session) starts counting afresh, its own list counted first.
  delegate_->calls.clear();
  channel_->handleSubscribeAck(
      Json::parse(R"([null, {"sharedData": {"k": {"value": {"cid": "n1", "name": "Ann"}}}}])"));
  channel_->handleEvent("pub", joinEvent("n2"), {});
  EXPECT_EQ(delegate_->calls.size(), 2u);
}

class ViewerTable final : public ConnectionChannelDelegate {
 public:
  void modifyViewers(const std::function<void(std::unordered_map<std::string, Viewer>&)>& change) override {
    std::lock_guard lock(mutex_);
    change(viewers);
  }
  std::unordered_map<std::string, Viewer> viewers;

 private:
  std::mutex mutex_;
};

TEST(ConnectionsChannelTest, APingSetsTheLatencyOfThatViewerOnly) {
  struct Row {
    const char* data;
    std::optional<ConnectionsChannel::Ping> expected;
  };
  const std::vector<Row> rows = {
      {R"(["connections", {"value": {"ping": 42.5}}, "c1"])", ConnectionsChannel::Ping{"c1", 42.5}},
      {R"(["connections", {"value": {"ping": 3}}, {"value": {"ping": 9}}, "c1"])",
       ConnectionsChannel::Ping{"c1", 9}},
      {R"(["connections", {"value": {"ping": 3}}, {"value": {"ping": "9"}}, {"value": {"ping": 5}}, "c1"])",
       ConnectionsChannel::Ping{"c1", 3}},
      {R"(["connections", {"value": {"ping": "3"}}, "c1"])", std::nullopt},
      {R"(["connections", {"value": 3}, "c1"])", std::nullopt},
      {R"(["connections", {"value": {"ping": 3}}, 7])", std::nullopt},
      {R"(["connections", "c1"])", std::nullopt},
      {R"([])", std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ConnectionsChannel::pingFromPub(Json::parse(row.data)), row.expected) << row.data;

  test::ChannelTestRegistry registry;
  auto channel = registry.make<ConnectionsChannel>();
  channel->handleEvent("pub", Json::parse(R"(["connections", {"value": {"ping": 1}}, "c1"])"), {});
  auto table = std::make_shared<ViewerTable>();
  table->viewers["c1"] = Viewer{"Ann", "c1", 0, "s"};
  table->viewers["c2"] = Viewer{"Bo", "c2", 0, std::nullopt};
  channel->setDelegate(table);
  channel->handleEvent("pub", Json::parse(R"(["connections", {"value": {"ping": 42.5}}, "c1"])"), {});
  channel->handleEvent("pub", Json::parse(R"(["connections", {"value": {"ping": 8}}, "c9"])"), {});
  EXPECT_EQ(table->viewers["c1"], (Viewer{"Ann", "c1", 42.5, "s"}));
  EXPECT_EQ(table->viewers["c2"], (Viewer{"Bo", "c2", 0, std::nullopt}));
  EXPECT_EQ(table->viewers.size(), 2u);
}

}  // namespace
}  // namespace orvanta
