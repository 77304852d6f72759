#include "agent/service/tarsel_network_event_source.h"

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agent/service/event_sources.h"
#include "agent/service/tarsel_client_model.h"
#include "client/network/network_monitor.h"
#include "platform/netpath/fake_network_path_monitor.h"
#include "tests/support/log_capture.h"

namespace tarsel {
namespace {

using platform::FakeNetworkPathMonitor;

// Records the agent's network events as "true"/"false"; anything else as "other".
class RecordingDispatcher final : public orvanta::EventDispatchService {
 public:
  std::vector<std::string> posted() {
    std::lock_guard<std::mutex> guard(lock_);
    return posted_;
  }
  void sendUserEvent(std::type_index, std::any) override { record("other"); }
  void sendUserEventAsync(std::type_index, std::any, Completion) override { record("other"); }
  void sendExternalEvent(std::type_index, std::any) override { record("other"); }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    if (type != typeid(TarselClientExternalEvent)) {
      record("other");
      return;
    }
    const auto& value = std::any_cast<const TarselClientExternalEvent&>(event).value;
    record(std::get<TarselClientExternalEvent::NetworkChanged>(value).reachable ? "true" : "false");
  }

 private:
  void record(std::string what) {
    std::lock_guard<std::mutex> guard(lock_);
    posted_.push_back(std::move(what));
  }
  std::mutex lock_;
  std::vector<std::string> posted_;
};

class TarselNetworkEventSourceTest : public testing::Test {
 protected:
  TarselNetworkEventSourceTest() {
    auto fake = std::make_unique<FakeNetworkPathMonitor>();
    fake_ = fake.get();
    monitor_ = std::make_unique<orvanta::NetworkMonitor>(std::move(fake));
  }

  FakeNetworkPathMonitor* fake_;
  std::unique_ptr<orvanta::NetworkMonitor> monitor_;
  std::shared_ptr<RecordingDispatcher> dispatcher_ = std::make_shared<RecordingDispatcher>();
};

TEST_F(TarselNetworkEventSourceTest, OnlyChangesReachTheLoopAndUnknownNever) {
  EventSources sources(dispatcher_, {std::make_shared<TarselNetworkEventSource>(*monitor_)});
  EXPECT_TRUE(fake_->started());
  EXPECT_TRUE(dispatcher_->posted().empty());  // unknown at start
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  fake_->emit(FakeNetworkPathMonitor::satisfied("wlan0"));
  fake_->emit(FakeNetworkPathMonitor::unsatisfied());
  fake_->emit(FakeNetworkPathMonitor::unsatisfied());
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  EXPECT_EQ(dispatcher_->posted(), (std::vector<std::string>{"true", "false", "true"}));
}

TEST_F(TarselNetworkEventSourceTest, AGoneDispatcherIsLoggedAndNothingPosted) {
  orvanta::test::LogCapture capture;
  auto source = std::make_shared<TarselNetworkEventSource>(*monitor_);
  {
    auto shortLived = std::make_shared<RecordingDispatcher>();
    EventSources sources(shortLived, {source});
  }
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  EXPECT_TRUE(capture.waitFor("Network Event Router", "Failed to get event dispatcher"));
}

}  // namespace
}  // namespace tarsel
