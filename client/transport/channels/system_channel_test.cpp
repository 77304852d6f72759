#include "client/transport/channels/system_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/transport/channel_test_registry.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
using namespace std::chrono_literals;

OVScreen screen(double x, double y, double width, double height, double scale) {
  OVScreen s;
  s.frame = {x, y, width, height};
  s.backingScaleFactor = scale;
  return s;
}

TEST(SystemInformationTest, DisplayInfoDescribesEachDisplay) {
  struct Row {
    std::vector<OVScreen> screens;
    const char* text;
  };
  const std::vector<Row> rows = {
      {{}, ""},
      {{screen(0, 0, 1920, 1080, 1.0)}, "1920.0x1080.0(0.0, 0.0, 1920.0, 1080.0), 100%;"},
      {{screen(0, 0, 2880, 1800, 2.0), screen(0, 0, 1280, 1024, 1.5)},
       "2880.0x1800.0(0.0, 0.0, 2880.0, 1800.0), 200%; 1280.0x1024.0(0.0, 0.0, 1280.0, 1024.0), 150%;"},
      {{screen(-10.5, 20, 800.25, 600, 1.256)}, "800.25x600.0(-10.5, 20.0, 800.25, 600.0), 126%;"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(SystemChannel::displayInfo(row.screens), row.text);
}

SystemFacts sampleFacts() {
  SystemFacts facts;
  facts.os = {"Debian GNU/Linux", 12, 4, 1, "Version 12.4.1 (Build 6.1.0-18-amd64)"};
  facts.computerName = "desk-7";
  facts.model = "OptiPlex 7090";
  facts.processor = "Intel(R) Core(TM) i7";
  facts.cpuCount = 8;
  facts.memoryTotalBytes = (uint64_t{16} << 30) + 12345;
  facts.memoryFreeMB = 5120;
  facts.screens = {screen(0, 0, 1920, 1080, 1.0)};
  facts.language = "pt_BR";
  facts.isAdmin = false;
  facts.networkType = "eth0";
  facts.storage = "System 20 GB used of 100 GB;";
  facts.appShortVersion = "3.1.0";
  facts.appBuildVersion = "42";
  return facts;
}

TEST(SystemInformationTest, TheMessageHasItsKeysInOrderAndTheOptionalOnesOnlyWhenTheyApply) {
  const Json full = SystemChannel::systemInformation(sampleFacts(), "proxy.example:3128");
  EXPECT_EQ(
      full.dump(),
      R"j({"macos_version":"Debian GNU/Linux 12.4","macos_version_patch":"1","pc_name":"desk-7",)j"
      R"j("pc_model":"OptiPlex 7090","cpu_count":8,"cpu_type":"Intel(R) Core(TM) i7",)j"
      R"j("memory_total":"16384 Mb","memory_free":"5120 Mb","display_count":1,)j"
      R"j("display_info":"1920.0x1080.0(0.0, 0.0, 1920.0, 1080.0), 100%;","display_language":"pt-br",)j"
      R"j("is_admin":false,"network_type":"eth0","network_proxy":"proxy.example:3128",)j"
      R"j("is_using_proxy":true,"storage":"System 20 GB used of 100 GB;","macos_build":"6.1.0-18-amd64",)j"
      R"j("app_version":"3.1.0 (42)"})j");

  SystemFacts bare = sampleFacts();
  bare.os.versionString = "Version 12.4.1";
  bare.networkType.clear();
  bare.storage.clear();
  bare.screens.clear();
  bare.isAdmin = true;
  bare.memoryFreeMB = -1;
  const Json minimal = SystemChannel::systemInformation(bare, "");
  EXPECT_FALSE(minimal.contains("network_type"));
  EXPECT_FALSE(minimal.contains("network_proxy"));
  EXPECT_FALSE(minimal.contains("storage"));
  EXPECT_FALSE(minimal.contains("macos_build"));
  EXPECT_FALSE(minimal.contains("app_version"));
  EXPECT_EQ(minimal["is_using_proxy"], false);
  EXPECT_EQ(minimal["is_admin"], true);
  EXPECT_EQ(minimal["display_count"], 0);
  EXPECT_EQ(minimal["display_info"], "");
  EXPECT_EQ(minimal["memory_free"], "0 Mb");
  EXPECT_EQ(minimal.size(), 13u);

  SystemFacts unversioned = sampleFacts();
  unversioned.appShortVersion.reset();
  unversioned.appBuildVersion.reset();
  EXPECT_EQ(SystemChannel::systemInformation(unversioned, "")["app_version"], "-.-.- (--)");
}

TEST(SystemInformationTest, TheBuildIsTheTextBetweenItsMarkers) {
  EXPECT_EQ(SystemChannel::buildFromVersionText("Version 14.1 (Build 23B74)"), "23B74");
  EXPECT_EQ(SystemChannel::buildFromVersionText("(Build )"), "");
  EXPECT_EQ(SystemChannel::buildFromVersionText("Version 14.1 (Build 23B74"), std::nullopt);
  EXPECT_EQ(SystemChannel::buildFromVersionText("Version 14.1) (Build"), std::nullopt);
  EXPECT_EQ(SystemChannel::buildFromVersionText(""), std::nullopt);
}

TEST(SystemChannelTest, SendsASecondAfterEverySubscriptionAnswer) {
  test::ChannelTestRegistry registry;
  auto channel = registry.make<SystemChannel>();
  auto scheduler = std::make_shared<ManualScheduler>();
  auto queue = std::make_shared<ThreadDispatchQueue>("System Test",
                                                     ThreadDispatchQueue::Options{.scheduler = scheduler});
  channel->setQueue(queue);
  channel->setProxyInfo("10.0.0.1:8080");

  const auto sentCount = [&] {
    queue->sync([] {});  // whatever was handed to the queue has run
    return registry.socket->emitted().size();
  };
  channel->handleSubscribeAck(Json::parse(R"([null, {"sharedData": {}}])"));
  scheduler->advance(999ms);
  EXPECT_EQ(sentCount(), 0u);
  scheduler->advance(1ms);
  ASSERT_EQ(sentCount(), 1u);

  channel->handleSubscribeAck(Json::parse(R"([null, {"sharedData": {}}])"));
  scheduler->advance(1s);
  ASSERT_EQ(sentCount(), 2u);
  for (const auto& sent : registry.socket->emitted()) {
    EXPECT_EQ(sent.event, "request-set");
    ASSERT_EQ(sent.items[0], "system");
    const Json& form = sent.items[1];
    ASSERT_EQ(form.size(), 3u);  // no key: [value, timestamp, source]
    EXPECT_EQ(form[2], "test");
    EXPECT_EQ(form[0]["network_proxy"], "10.0.0.1:8080");
    EXPECT_EQ(form[0]["is_using_proxy"], true);
    EXPECT_GE(form[0]["cpu_count"].get<int>(), 1);
  }
  queue->stop();
}

}  // namespace
}  // namespace orvanta
