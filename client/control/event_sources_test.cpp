#include "client/control/event_sources.h"

#include <gtest/gtest.h>

#include <any>
#include <mutex>
#include <string>

#include "client/control/events/client_events.h"
#include "client/control/network_event_source.h"
#include "client/network/network_monitor.h"
#include "client/transport/events/transport_events.h"
#include "platform/netpath/fake_network_path_monitor.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using platform::FakeNetworkPathMonitor;

// Records what is posted, as "client(true)", "client(false)" or "transport".
class RecordingDispatcher final : public EventDispatchService {
 public:
  std::vector<std::string> posted() {
    std::lock_guard<std::mutex> guard(lock_);
    return posted_;
  }

  void sendUserEvent(std::type_index, std::any) override { record("user"); }
  void sendUserEventAsync(std::type_index, std::any, Completion) override { record("user"); }
  void sendExternalEvent(std::type_index, std::any) override { record("sync"); }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    if (type == typeid(ClientExternalEvent)) {
      const auto& value = std::any_cast<const ClientExternalEvent&>(event).value;
      record(std::string("client(") +
             (std::get<ClientExternalEvent::NetworkChanged>(value).connected ? "true" : "false") + ")");
    } else if (type == typeid(TransportExternalEvent)) {
      const auto& value = std::any_cast<const TransportExternalEvent&>(event).value;
      record(std::holds_alternative<TransportExternalEvent::NetworkChanged>(value) ? "transport"
                                                                                   : "transport?");
    } else {
      record("other");
    }
  }

 private:
  void record(std::string what) {
    std::lock_guard<std::mutex> guard(lock_);
    posted_.push_back(std::move(what));
  }
  std::mutex lock_;
  std::vector<std::string> posted_;
};

class NetworkEventSourceTest : public testing::Test {
 protected:
  NetworkEventSourceTest() {
    auto fake = std::make_unique<FakeNetworkPathMonitor>();
    fake_ = fake.get();
    monitor_ = std::make_unique<NetworkMonitor>(std::move(fake));
  }

  std::shared_ptr<NetworkEventSource> source() { return std::make_shared<NetworkEventSource>(*monitor_); }

  FakeNetworkPathMonitor* fake_;
  std::unique_ptr<NetworkMonitor> monitor_;
  std::shared_ptr<RecordingDispatcher> dispatcher_ = std::make_shared<RecordingDispatcher>();
};

TEST_F(NetworkEventSourceTest, StartWhileUnknownPostsOnlyTheTransportEventAndStartsTheMonitor) {
  EventSources sources(dispatcher_, {source()});
  EXPECT_EQ(dispatcher_->posted(), std::vector<std::string>{"transport"});
  EXPECT_EQ(fake_->starts(), 1);
  EXPECT_EQ(sources.sources().front()->eventDispatcher(), dispatcher_);
}

TEST_F(NetworkEventSourceTest, ClientHearsChangesOnlyTransportHearsEveryPath) {
  EventSources sources(dispatcher_, {source()});
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  fake_->emit(FakeNetworkPathMonitor::satisfied("wlan0"));
  fake_->emit(FakeNetworkPathMonitor::unsatisfied());
  EXPECT_EQ(dispatcher_->posted(), (std::vector<std::string>{"transport", "client(true)", "transport",
                                                             "transport", "client(false)", "transport"}));
}

TEST_F(NetworkEventSourceTest, StartOnAnAlreadyConnectedMonitorPostsBothAtOnce) {
  monitor_->startMonitoring();
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  EventSources sources(dispatcher_, {source()});
  EXPECT_EQ(dispatcher_->posted(), (std::vector<std::string>{"client(true)", "transport"}));
  EXPECT_EQ(fake_->starts(), 1) << "a running monitor is not started again";
}

TEST_F(NetworkEventSourceTest, DispatcherGoneLogsEachValueAndPostsNothing) {
  auto networkSource = source();
  {
    auto shortLived = std::make_shared<RecordingDispatcher>();
    networkSource->setEventDispatcher(shortLived);
  }
  test::LogCapture capture;
  networkSource->start();
  fake_->emit(FakeNetworkPathMonitor::satisfied());
  auto errors = [&] {
    int count = 0;
    for (const auto& entry : capture.entries()) {
      if (entry.component == "Network Event Router" && entry.message == "Failed to get event dispatcher" &&
          entry.verbosity == LoggerVerbosity::error) {
        ++count;
      }
    }
    return count;
  };
  // The first path, then the connected state and its path: three values, three errors.
  test::eventually([&] { return errors() >= 3; }, std::chrono::seconds(5));
  EXPECT_EQ(errors(), 3);
  EXPECT_TRUE(dispatcher_->posted().empty());
}

}  // namespace
}  // namespace orvanta
