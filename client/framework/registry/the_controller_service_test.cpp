#include "client/framework/registry/the_controller_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/framework/loop/controller_kind.h"
#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using test::CounterController;
using test::CounterExternalEvent;
using test::CounterModel;
using test::CounterUserEvent;
using test::FunctionControllerFactory;
using test::RecordingPlainController;

constexpr auto kWait = std::chrono::seconds(10);

// An event type that no controller takes.
struct StrayUserEvent {
  static constexpr EventCategory eventCategory = EventCategory::user;
  int value = 0;
};

class Journal {
 public:
  void add(std::string line) {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

// A registry holding only the controller and data-model services, with two counter loops (kinds session and
// client) and a plain controller (kind whiteboard).
struct Fixture {
  explicit Fixture(TheControllerService::Options options = {}) {
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this, options] {
      service = std::make_shared<TheControllerService>(
          std::make_shared<FunctionControllerFactory>([this](const std::shared_ptr<Services>& services) {
            session = makeController<CounterController>(ControllerKind::session, services);
            plain = makeController<RecordingPlainController>(ControllerKind::whiteboard,
                                                             [this](std::string line) { journal.add(line); });
            client = makeController<CounterController>(ControllerKind::client, services);
            return std::vector<std::shared_ptr<ControllerBase>>{session, plain, client};
          }),
          options);
      return ServiceEntry<ControllerService>::of(service);
    };
    factories.slot<DataModelService>() = [] {
      return ServiceEntry<DataModelService>::of(std::make_shared<TheDataModelService>());
    };
    registry = TheServices::create(factories);
  }

  Journal journal;
  std::shared_ptr<TheControllerService> service;
  std::shared_ptr<CounterController> session;
  std::shared_ptr<CounterController> client;
  std::shared_ptr<RecordingPlainController> plain;
  std::shared_ptr<TheServices> registry;
};

TEST(TheControllerServiceTest, BeforeInitializeEventsAreDroppedAndModelsAbsent) {
  auto service = std::make_shared<TheControllerService>(nullptr);
  bool completed = false;
  service->eventDispatch()->send(CounterUserEvent{CounterUserEvent::Add{1}});
  service->eventDispatch()->sendAsync(CounterUserEvent{CounterUserEvent::Add{1}}, [&] { completed = true; });
  EXPECT_FALSE(service->dataProvider()->getData<CounterModel>().has_value());
  EXPECT_FALSE(service->dataProvider()->getPublisher<CounterModel>().has_value());
  EXPECT_EQ(service->controller(ControllerKind::session), nullptr);
  service->dispose();
  EXPECT_FALSE(completed);
}

TEST(TheControllerServiceTest, SetupRegistersAndStartsEveryControllerInCreationOrder) {
  test::LogCapture capture;
  Fixture fixture;
  ASSERT_TRUE(capture.waitFor("Controller Service", "Setup Controller Client Controller"));
  std::vector<std::string> lines;
  for (const auto& entry : capture.entries()) {
    if (entry.component == "Controller Service") {
      lines.push_back(entry.message);
    }
  }
  EXPECT_THAT(lines,
              testing::ElementsAre("Setup Controllers", "Setup Controller Session Controller",
                                   "Setup Controller Whiteboard", "Setup Controller Client Controller"));
  // The plain controller's provider is read when it is registered, before it is started.
  EXPECT_THAT(fixture.journal.lines(), testing::ElementsAre("provider Whiteboard", "start Whiteboard"));
  EXPECT_EQ(fixture.service->controller(ControllerKind::whiteboard), fixture.plain);
  EXPECT_EQ(fixture.service->controller(ControllerKind::app), nullptr);
}

TEST(TheControllerServiceTest, SendReachesOnlyTheControllerOfThatTypeAndReturnsAfterItsThreadTookIt) {
  Fixture fixture;
  auto dispatch = fixture.service->eventDispatch();
  // Both counters take CounterUserEvent: the first registered one (session) receives it.
  dispatch->send(CounterUserEvent{CounterUserEvent::Add{5}});
  EXPECT_EQ(fixture.session->model().total, 5);
  EXPECT_EQ(fixture.client->model().total, 0);
  EXPECT_NE(fixture.session->model().thread, std::this_thread::get_id());

  dispatch->send(CounterExternalEvent{CounterExternalEvent::Reset{}});
  EXPECT_EQ(fixture.session->model().total, 0);
  EXPECT_EQ(fixture.session->model().last, -1);
}

TEST(TheControllerServiceTest, SendAsyncCompletesOnceOnTheControllerThreadAndNeverForAnUnknownType) {
  Fixture fixture;
  auto dispatch = fixture.service->eventDispatch();
  std::atomic<int> strayCompletions{0};
  dispatch->sendAsync(StrayUserEvent{}, [&] { ++strayCompletions; });

  std::promise<std::thread::id> completedOn;
  std::atomic<int> completions{0};
  dispatch->sendAsync(CounterUserEvent{CounterUserEvent::Add{3}}, [&] {
    if (++completions == 1) {
      completedOn.set_value(std::this_thread::get_id());
    }
  });
  auto future = completedOn.get_future();
  ASSERT_EQ(future.wait_for(kWait), std::future_status::ready);
  // The loop's thread both processed the event and ran the completion.
  EXPECT_EQ(future.get(), fixture.session->model().thread);
  EXPECT_EQ(fixture.session->model().total, 3);
  // Deliveries run one at a time in order, so the stray event was looked at (and dropped) before.
  EXPECT_EQ(strayCompletions.load(), 0);
  fixture.registry->dispose();
  EXPECT_EQ(completions.load(), 1);
}

TEST(TheControllerServiceTest, SendAsyncKeepsEachSendersOrder) {
  Fixture fixture;
  auto dispatch = fixture.service->eventDispatch();
  constexpr int kEvents = 2000;
  std::promise<void> done;
  for (int i = 0; i < kEvents; ++i) {
    dispatch->sendAsync(CounterUserEvent{CounterUserEvent::Add{i}},
                        i == kEvents - 1 ? EventDispatchService::Completion([&] { done.set_value(); })
                                         : EventDispatchService::Completion());
  }
  ASSERT_EQ(done.get_future().wait_for(kWait), std::future_status::ready);
  const CounterModel model = fixture.session->model();
  EXPECT_TRUE(model.inOrder);
  EXPECT_EQ(model.last, kEvents - 1);
  EXPECT_EQ(model.total, kEvents * (kEvents - 1) / 2);
}

TEST(TheControllerServiceTest, SendDoesNotOvertakeTheSameSendersEarlierSendAsync) {
  Fixture fixture;
  auto dispatch = fixture.service->eventDispatch();
  constexpr int kEvents = 2000;
  for (int i = 0; i < kEvents - 1; ++i) {
    dispatch->sendAsync(CounterUserEvent{CounterUserEvent::Add{i}});
  }
  dispatch->send(CounterUserEvent{CounterUserEvent::Add{kEvents - 1}});
  // `send` returned after its own event was processed, so everything sent before it was processed too.
  const CounterModel model = fixture.session->model();
  EXPECT_TRUE(model.inOrder);
  EXPECT_EQ(model.last, kEvents - 1);
  EXPECT_EQ(model.total, kEvents * (kEvents - 1) / 2);
}

// A second event type that no controller takes.
struct StrayExternalEvent {
  static constexpr EventCategory eventCategory = EventCategory::external;
};

TEST(TheControllerServiceTest, AnEventTypeNoLoopTakesIsLoggedOncePerType) {
  test::LogCapture capture;
  Fixture fixture;
  auto dispatch = fixture.service->eventDispatch();
  for (int round = 0; round < 3; ++round) {
    dispatch->send(StrayUserEvent{});
    dispatch->sendAsync(StrayUserEvent{});
    dispatch->sendAsync(StrayExternalEvent{});
    dispatch->send(StrayExternalEvent{});
  }
  // Deliveries run in order: once this one completed, the strays before it were looked at.
  std::promise<void> done;
  dispatch->sendAsync(CounterUserEvent{CounterUserEvent::Add{1}}, [&] { done.set_value(); });
  ASSERT_EQ(done.get_future().wait_for(kWait), std::future_status::ready);
  ASSERT_TRUE(capture.waitForContaining("Controller Service", "StrayExternalEvent"));
  Logging::shared().logger().info("StrayMarker", "end");
  ASSERT_TRUE(capture.waitFor("StrayMarker", "end"));

  std::vector<std::string> dropped;
  for (const auto& entry : capture.entries()) {
    // (The fixture has no metrics loop, so the loop logging's metric events are dropped too.)
    if (entry.component == "Controller Service" && entry.message.find("Stray") != std::string::npos) {
      EXPECT_EQ(entry.verbosity, LoggerVerbosity::warning);
      dropped.push_back(entry.message);
    }
  }
  ASSERT_EQ(dropped.size(), 2u) << testing::PrintToString(dropped);
  EXPECT_NE(dropped[0].find("StrayUserEvent"), std::string::npos) << dropped[0];
  EXPECT_NE(dropped[1].find("StrayExternalEvent"), std::string::npos) << dropped[1];
}

TEST(TheControllerServiceTest, DataProviderAnswersByExactModelType) {
  Fixture fixture;
  fixture.service->eventDispatch()->send(CounterUserEvent{CounterUserEvent::Add{7}});
  auto value = fixture.service->dataProvider()->getData<CounterModel>();
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->total, 7);
  EXPECT_FALSE(fixture.service->dataProvider()->getData<StateModel>().has_value());
}

TEST(TheControllerServiceTest, ProxiesLogAndIgnoreCallsOnceTheServiceIsGone) {
  test::LogCapture capture;
  std::shared_ptr<EventDispatchService> dispatch;
  std::shared_ptr<DataProviderService> provider;
  {
    auto service = std::make_shared<TheControllerService>(nullptr);
    dispatch = service->eventDispatch();
    provider = service->dataProvider();
    EXPECT_EQ(dispatch, service->eventDispatch()) << "one handle for the service's life";
  }
  const std::string prefix = "EventDispatchServiceProxy: weak reference to EventDispatchService is nil, ";

  dispatch->send(CounterUserEvent{CounterUserEvent::Add{1}});
  EXPECT_TRUE(capture.waitFor("Controller Service", prefix + "cannot send event"));

  bool completed = false;
  dispatch->sendAsync(CounterExternalEvent{CounterExternalEvent::Reset{}}, [&] { completed = true; });
  EXPECT_TRUE(completed) << "the completion runs at once on the caller's thread";
  EXPECT_TRUE(capture.waitFor("Controller Service", prefix + "cannot sendAsync event"));

  EXPECT_FALSE(provider->getData<CounterModel>().has_value());
  EXPECT_TRUE(capture.waitFor(
      "Controller Service",
      "DataProviderServiceProxy: weak reference to DataProviderService is nil, cannot getData"));
  EXPECT_FALSE(provider->getPublisher<CounterModel>().has_value());
  EXPECT_TRUE(capture.waitFor(
      "Controller Service",
      "DataProviderServiceProxy: weak reference to DataProviderService is nil, cannot getPublisher"));
}

TEST(TheControllerServiceTest, DisposeRemovesInReverseOrderStopsEveryControllerAndDropsLaterEvents) {
  test::LogCapture capture;
  Fixture fixture;
  fixture.journal.clear();
  auto dispatch = fixture.service->eventDispatch();
  fixture.service->dispose();

  EXPECT_TRUE(capture.waitFor("Controller Service", "Dispose."));
  // Removal reads each controller's provider once; the plain controller sits between the two counters.
  EXPECT_THAT(fixture.journal.lines(), testing::ElementsAre("provider Whiteboard"));
  EXPECT_TRUE(fixture.plain->stopped.load());
  EXPECT_FALSE(fixture.session->hasRunningLoop());
  EXPECT_FALSE(fixture.client->hasRunningLoop());
  EXPECT_TRUE(fixture.service->controllers().empty());
  for (auto kind : {ControllerKind::session, ControllerKind::whiteboard, ControllerKind::client}) {
    EXPECT_EQ(fixture.service->controller(kind), nullptr);
  }
  EXPECT_FALSE(fixture.service->dataProvider()->getData<CounterModel>().has_value());

  bool completed = false;
  dispatch->sendAsync(CounterUserEvent{CounterUserEvent::Add{1}}, [&] { completed = true; });
  dispatch->send(CounterUserEvent{CounterUserEvent::Add{1}});
  EXPECT_FALSE(completed);
  const auto entries = capture.entries();
  const auto disposeLines = std::count_if(entries.begin(), entries.end(), [](const LogEntry& e) {
    return e.component == "Controller Service" && e.message == "Dispose.";
  });
  EXPECT_EQ(disposeLines, 1);
}

TEST(TheControllerServiceTest, DisposeRemovesControllersInReverseCreationOrder) {
  Journal journal;
  std::vector<std::shared_ptr<RecordingPlainController>> plains;
  auto service = std::make_shared<TheControllerService>(
      std::make_shared<FunctionControllerFactory>([&](const std::shared_ptr<Services>&) {
        std::vector<std::shared_ptr<ControllerBase>> all;
        for (auto kind : {ControllerKind::fileTransfer, ControllerKind::streaming, ControllerKind::metrics}) {
          plains.push_back(
              makeController<RecordingPlainController>(kind, [&](std::string line) { journal.add(line); }));
          all.push_back(plains.back());
        }
        return all;
      }));
  ServiceFactories factories;
  factories.slot<ControllerService>() = [&] { return ServiceEntry<ControllerService>::of(service); };
  auto registry = TheServices::create(factories);
  journal.clear();
  registry->dispose();
  EXPECT_THAT(journal.lines(),
              testing::ElementsAre("provider Metrics Controller", "provider Streaming Controller",
                                   "provider FileTransfer Controller"));
  for (const auto& plain : plains) {
    EXPECT_TRUE(plain->stopped.load());
  }
}

TEST(TheControllerServiceTest, DisposeWaitsForStopsOnlyUpToItsBound) {
  test::LogCapture capture;
  Fixture fixture(TheControllerService::Options{std::chrono::milliseconds(50)});
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  fixture.plain->onStop = [&] {
    std::unique_lock<std::mutex> guard(lock);
    released.wait(guard, [&] { return release; });
  };

  fixture.service->dispose();  // returns although the plain controller's stop is still blocked
  EXPECT_FALSE(fixture.plain->stopped.load());
  // The blocked stop is named among the late ones. Under load another controller's stop may also take
  // longer than the 50 ms bound and be named beside it.
  EXPECT_TRUE(capture.waitForContaining("Controller Service", "Controllers did not stop in time: "));
  std::vector<std::string> late;
  for (const auto& entry : capture.entries()) {
    constexpr std::string_view kPrefix = "Controllers did not stop in time: ";
    if (entry.component != "Controller Service" || entry.message.rfind(kPrefix, 0) != 0)
      continue;
    for (size_t start = kPrefix.size();;) {
      const size_t end = entry.message.find(", ", start);
      late.push_back(entry.message.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos)
        break;
      start = end + 2;
    }
  }
  EXPECT_THAT(late, testing::Contains("Whiteboard"));
  // The session's stop had finished when dispose returned, or it is named late and finishes by itself.
  if (std::find(late.begin(), late.end(), "Session Controller") == late.end()) {
    EXPECT_FALSE(fixture.session->hasRunningLoop());
  } else {
    EXPECT_TRUE(test::eventually([&] { return !fixture.session->hasRunningLoop(); }));
  }

  {
    std::lock_guard<std::mutex> guard(lock);
    release = true;
  }
  released.notify_all();
  EXPECT_TRUE(test::eventually([&] { return fixture.plain->stopped.load(); }));
}

// Controllers started earlier post events while later ones are still being registered.
TEST(TheControllerServiceTest, EventsPostedDuringRegistrationAreRoutedSafely) {
  std::shared_ptr<TheControllerService> service;
  std::vector<std::shared_ptr<CounterController>> counters;
  std::atomic<bool> stop{false};
  std::thread poster;
  ServiceFactories factories;
  factories.slot<ControllerService>() = [&] {
    service = std::make_shared<TheControllerService>(
        std::make_shared<FunctionControllerFactory>([&](const std::shared_ptr<Services>& services) {
          std::vector<std::shared_ptr<ControllerBase>> all;
          for (int i = 0; i < 16; ++i) {
            auto counter = makeController<CounterController>(static_cast<ControllerKind>(i + 1), services);
            counters.push_back(counter);
            all.push_back(counter);
          }
          poster = std::thread([&stop, dispatch = service->eventDispatch()] {
            int i = 0;
            while (!stop.load()) {
              dispatch->sendAsync(CounterUserEvent{CounterUserEvent::Add{i++}});
              dispatch->send(CounterExternalEvent{CounterExternalEvent::Reset{}});
            }
          });
          return all;
        }));
    return ServiceEntry<ControllerService>::of(service);
  };
  auto registry = TheServices::create(factories);
  stop = true;
  poster.join();
  EXPECT_EQ(service->controllers().size(), 16u);
  registry->dispose();
}

}  // namespace
}  // namespace orvanta
