#include "client/transport/channels/file_transfer_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/filetransfer/events/file_transfer_item.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

// What the loop would be told, in order: "clear", "initiate:<names>", "insert:<names>".
class RecordingDelegate final : public FileTransferChannelDelegate {
 public:
  void clearServerFileList() override { calls.push_back("clear"); }
  void initiateServerFileList(const std::vector<FileTransferItem>& items) override {
    calls.push_back("initiate:" + names(items));
  }
  void insertServerFileList(const std::vector<FileTransferItem>& items) override {
    calls.push_back("insert:" + names(items));
  }

  std::vector<std::string> calls;

 private:
  static std::string names(const std::vector<FileTransferItem>& items) {
    std::string text;
    for (const auto& item : items)
      text += (text.empty() ? "" : ",") + item.value.name;
    return text;
  }
};

Json entry(const std::string& name, int64_t ts) {
  return Json::parse(
      R"({"ts": )" + std::to_string(ts) + R"(, "value": {"mimetype": "text/plain", "name": ")" + name +
      R"(", "size": 3, "upload_time": 1, "uploader": {"id": "a1", "name": "Tech", "type": "agent"}}})");
}

class FileTransferChannelTest : public ::testing::Test {
 protected:
  test::FakeTransportRegistry registry_;
  std::shared_ptr<FileTransferChannel> channel_ = std::make_shared<FileTransferChannel>(registry_.provider());
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  test::LogCapture log_;

  void SetUp() override { channel_->setFileTransferDelegate(delegate_); }

  Json map(std::vector<std::pair<std::string, Json>> members) {
    Json object = Json::object();
    for (auto& [key, value] : members)
      object[key] = value;
    return object;
  }
};

TEST_F(FileTransferChannelTest, ListsReachTheLoopNewestFirstAndACompleteListClearsFirst) {
  const Json files = map({{"k1", entry("five", 5)}, {"k2", entry("nine", 9)}, {"k3", entry("seven", 7)}});
  channel_->handleEvent("pub", Json::array({"files", files}), {});
  channel_->handleSubscribeAck(Json::array({nullptr, {{"options", Json::object()}, {"sharedData", files}}}));
  // Every answer clears again; an empty map clears and hands over an empty list.
  channel_->handleSubscribeAck(
      Json::array({nullptr, {{"options", Json::object()}, {"sharedData", Json::object()}}}));

  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"insert:nine,seven,five", "clear",
                                                        "initiate:nine,seven,five", "clear", "initiate:"}));
}

TEST_F(FileTransferChannelTest, OneBadEntryDropsTheWholeListWithTheErrorLine) {
  Json broken = entry("broken", 3);
  broken["value"].erase("upload_time");
  channel_->handleEvent("pub", Json::array({"files", map({{"a", entry("fine", 4)}, {"b", broken}})}), {});
  EXPECT_TRUE(log_.waitForContaining("File Channel", "Error decoding server message: "));

  // A "ts" that is no integer must not stop the ordering; the decoding then rejects the list.
  Json noTs = entry("text-ts", 1);
  noTs["ts"] = "soon";
  channel_->handleSubscribeAck(
      Json::array({nullptr, {{"sharedData", map({{"a", entry("fine", 4)}, {"b", noTs}})}}}));

  // The complete list still cleared the loop, but nothing was handed over.
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{"clear"});
}

TEST_F(FileTransferChannelTest, PayloadsOfAnotherShapeAndRemovalsChangeNothing) {
  const std::vector<Json> answers = {
      Json::array({nullptr, {{"options", Json::object()}}}),
      Json::array({nullptr, {{"sharedData", Json::array({1})}}}),
      Json::array({nullptr, "text"}),
  };
  for (const auto& answer : answers)
    channel_->handleSubscribeAck(answer);
  channel_->handleEvent("pub", Json::array({"files", Json::array({entry("x", 1)})}), {});
  channel_->handleEvent("pub", Json::array({"files"}), {});
  channel_->handleEvent("removed", Json::array({"files", "k1"}), {});
  EXPECT_TRUE(delegate_->calls.empty());
}

TEST_F(FileTransferChannelTest, ListsAfterTheLoopIsGoneAreDropped) {
  delegate_.reset();
  channel_->handleEvent("pub", Json::array({"files", map({{"a", entry("late", 1)}})}), {});
  channel_->handleSubscribeAck(Json::array({nullptr, {{"sharedData", map({{"a", entry("late", 1)}})}}}));
  EXPECT_EQ(channel_->fileTransferDelegate(), nullptr);
  EXPECT_TRUE(log_.waitForContaining("File Channel", R"(insertServerFileList from file transfer: [{)"));
}

}  // namespace
}  // namespace orvanta
