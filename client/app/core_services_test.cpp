// The client's registry end to end: the real registry, controller service, data-model service and loops, with
// events posted from several threads while models are read, then a clean shutdown. Runs under
// ThreadSanitizer.
#include "client/app/core_services.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/transport_services.h"
#include "client/transport/the_socket_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "client/control/events/client_events.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/logging/logging.h"
#include "client/transport/events/transport_events.h"
#include "client/transport/events/transport_model.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

TEST(CoreServicesTest, EverySlotIsFilledAndInitialisedOnce) {
  test::LogCapture capture;
  auto registry = TheServices::create(coreServiceFactories());
  EXPECT_NE(registry->storage(), nullptr);
  EXPECT_NE(registry->logging(), nullptr);
  EXPECT_NE(registry->communication(), nullptr);
  EXPECT_NE(registry->interProcessCommunication(), nullptr);
  EXPECT_NE(registry->controller(), nullptr);
  EXPECT_NE(registry->dataModel(), nullptr);
  EXPECT_NE(registry->transport(), nullptr);
  EXPECT_NE(registry->media(), nullptr);
  EXPECT_NE(registry->laserPointer(), nullptr);
  EXPECT_NE(registry->enhancedLogging(), nullptr);
  EXPECT_NE(registry->fileTransfer(), nullptr);
  EXPECT_NE(registry->accessibility(), nullptr);
  EXPECT_EQ(registry->controller()->serviceProvider(), registry);
  // The session socket and its channels are the real ones.
  EXPECT_NE(std::dynamic_pointer_cast<TheSocketService>(registry->transport()->socket()), nullptr);
  EXPECT_EQ(registry->communication()->channels().size(), 23u);
  registry->dispose();
  int initializeLines = 0;
  for (const auto& entry : capture.entries()) {
    initializeLines += entry.component == "The Services" && entry.message == "Initialize." ? 1 : 0;
  }
  EXPECT_EQ(initializeLines, 1);
}

TEST(CoreServicesTest, EventsPostedFromManyThreadsReachTheirLoopAndTheRegistryShutsDownCleanly) {
  test::LogCapture capture;
  auto registry = TheServices::create(coreServiceFactories());
  auto dispatch = registry->controller()->eventDispatch();
  auto dataModel = registry->dataModel();

  constexpr int kThreads = 4;
  constexpr int kEventsPerThread = 200;
  std::atomic<int> completions{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kEventsPerThread; ++i) {
        if (i % 2 == 0) {
          dispatch->sendAsync(TransportExternalEvent{TransportExternalEvent::NetworkChanged{}},
                              [&] { ++completions; });
        } else {
          dispatch->send(ClientExternalEvent{ClientExternalEvent::NetworkChanged{t % 2 == 0}});
          ++completions;
        }
        (void)dataModel->model<TransportModel>();
        (void)dataModel->stateModel();
      }
    });
  }
  for (auto& sender : senders) {
    sender.join();
  }
  // The last asynchronous event's completion runs after every earlier one of the serial queue was delivered.
  std::promise<void> drained;
  dispatch->sendAsync(TransportExternalEvent{TransportExternalEvent::Stop{}}, [&] { drained.set_value(); });
  ASSERT_EQ(drained.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(completions.load(), kThreads * kEventsPerThread);
  EXPECT_TRUE(
      capture.waitForContaining("Transport Controller", "willUpdate: TransportModel\nEvent: externalEvent("));
  EXPECT_TRUE(dataModel->model<TransportModel>().has_value());

  registry->dispose();
  EXPECT_TRUE(capture.waitFor("Controller Service", "Dispose."));
  EXPECT_FALSE(dataModel->model<TransportModel>().has_value());
  bool completedAfterDispose = false;
  dispatch->send(ClientExternalEvent{ClientExternalEvent::NetworkChanged{true}});
  dispatch->sendAsync(ClientExternalEvent{ClientExternalEvent::NetworkChanged{true}},
                      [&] { completedAfterDispose = true; });
  EXPECT_FALSE(completedAfterDispose);
}

TEST(CoreServicesTest, InstalledFactoriesBuildTheSharedRegistryOnce) {
  installCoreServices();
  const auto& shared = TheServices::shared();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(&TheServices::shared(), &shared);
  EXPECT_NE(shared->controller(), nullptr);
  EXPECT_EQ(TheServices::sharedIfCreated(), shared);
  test::LogCapture capture;
  installCoreServices();
  EXPECT_TRUE(capture.waitFor("The Services",
                              "Service factories installed after the registry was created; ignored."));
  shared->dispose();
}

}  // namespace
}  // namespace orvanta
