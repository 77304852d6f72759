#include "agent/service/the_services.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "agent/service/password_manager.h"
#include "agent/service/rest_service.h"
#include "agent/service/tarsel_client_model.h"
#include "agent/service/tarsel_notification_controller.h"
#include "agent/service/tarsel_session_controller.h"
#include "agent/service/the_controller_factory.h"
#include "agent/service/the_launch_ctl_service.h"
#include "agent/service/the_storage_service.h"
#include "agent/service/the_tarsel_socket_service.h"
#include "base/manual_scheduler.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "platform/secrets/fake_secret_store.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An event type no agent loop takes.
struct UnhandledExternalEvent {
  struct Ping {};
  static constexpr orvanta::EventCategory eventCategory = orvanta::EventCategory::external;
  std::variant<Ping> value;
};

class TheServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarsel-registry-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The default factories, with the storage in the test's folder and a fake bus service.
  TheServices::Factories factories(std::shared_ptr<TarselSupportSession> supportSession = nullptr,
                                   std::function<void(TheServices::Environment&)> adjust = {}) {
    TheServices::Environment environment;
    environment.supportSession = std::move(supportSession);
    environment.secretStore = std::make_shared<platform::secrets::FakeSecretStore>();
    environment.scheduler = scheduler_;
    environment.appSpecificMachineId = [] { return std::optional<std::string>("app-specific-id"); };
    if (adjust)
      adjust(environment);
    auto factories = TheServices::defaultFactories(std::move(environment));
    factories.storage = [folder = folder_](TheServices&) {
      TheStorageService::Options options;
      options.folder = folder;
      options.log = [](orvanta::LoggerVerbosity, std::string) {};
      return std::make_shared<TheStorageService>(std::move(options));
    };
    factories.interprocessCommunication = [](TheServices&) {
      return std::make_shared<orvanta::FakeInterProcessCommunicationService>();
    };
    return factories;
  }

  fs::path folder_;
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
};

TEST_F(TheServicesTest, EveryServiceButThePasswordManagerKnowsTheRegistry) {
  auto registry = TheServices::create(factories());
  ASSERT_TRUE(registry->tarselSocket() && registry->controller() && registry->dataModel() &&
              registry->storage() && registry->interprocessCommunication() && registry->rest() &&
              registry->launchService() && registry->passwordManager());
  const std::vector<orvanta::Service*> services = {registry->tarselSocket().get(),
                                                   registry->controller().get(),
                                                   registry->dataModel().get(),
                                                   registry->storage().get(),
                                                   registry->interprocessCommunication().get(),
                                                   registry->rest().get(),
                                                   registry->launchService().get()};
  for (auto* service : services)
    EXPECT_EQ(service->serviceProvider(), registry);
  // The password manager is no service: it keeps no provider at all.
  static_assert(!std::is_base_of_v<orvanta::Service, PasswordManager>);
  EXPECT_FALSE(registry->passwordManager()->deviceSignature().empty());

  // The loops see the agent's services through the framework's slot view.
  auto view = registry->services();
  EXPECT_EQ(view->controller(), registry->controller());
  EXPECT_EQ(view->dataModel(), registry->dataModel());
  EXPECT_EQ(view->interProcessCommunication(), registry->interprocessCommunication());
  EXPECT_EQ(view->get<orvanta::StorageService>(), nullptr);
  EXPECT_EQ(registry->launchService()->relaunchAsService(), TheLaunchCtlService::RelaunchResult::nothingToDo);
  EXPECT_EQ(registry->tarselSocket()->id(), std::nullopt);
}

TEST_F(TheServicesTest, InitialiseIsLoggedOnceBeforeTheTwoLoopsAreSetUpInOrder) {
  orvanta::test::LogCapture capture;
  auto registry = TheServices::create(factories());
  ASSERT_TRUE(capture.waitFor("Controller Service", "Setup Controller TarselNotification Controller"));
  std::vector<std::string> lines;
  for (const auto& entry : capture.entries())
    if (entry.component == "TheServices" || entry.component == "Controller Service" ||
        entry.component == "TarselControllerFactory")
      lines.push_back(entry.component + ": " + entry.message);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "TheServices: Initialize.", "TarselControllerFactory: create core controllers()",
                       "Controller Service: Setup Controllers",
                       "Controller Service: Setup Controller TarselClient Controller",
                       "Controller Service: Setup Controller TarselNotification Controller"}));
  EXPECT_EQ(registry->controller()->controllers().size(), 2u);
}

TEST_F(TheServicesTest, EventsReachTheirLoopOthersAreDroppedWithoutCompletion) {
  auto registry = TheServices::create(factories());
  auto dispatch = registry->controller()->eventDispatch();
  auto provider = registry->controller()->dataProvider();

  std::promise<void> shown;
  auto toast = std::make_shared<const ToastNotification>(
      ToastNotification{"hello", ToastNotificationDuration::longDuration, false});
  dispatch->sendAsync(TarselNotificationExternalEvent{TarselNotificationExternalEvent::Show{toast}},
                      [&shown] { shown.set_value(); });
  ASSERT_EQ(shown.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(orvanta::test::eventually([&] {
    auto model = provider->getData<TarselNotificationModel>();
    return model && model->notifications.size() == 1;
  }));

  std::promise<void> policy;
  dispatch->sendAsync(
      TarselClientExternalEvent{TarselClientExternalEvent::PolicyOverride{SessionPromptPolicy::alwaysPrompt}},
      [&policy] { policy.set_value(); });
  ASSERT_EQ(policy.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(orvanta::test::eventually([&] {
    auto model = provider->getData<TarselClientModel>();
    return model && model->policyOverride == SessionPromptPolicy::alwaysPrompt;
  }));

  std::atomic<bool> called{false};
  dispatch->sendAsync(UnhandledExternalEvent{UnhandledExternalEvent::Ping{}}, [&called] { called = true; });
  // Anything sent later arrives after it: the earlier one was dropped by then.
  std::promise<void> after;
  dispatch->sendAsync(TarselNotificationExternalEvent{TarselNotificationExternalEvent::Dismiss{toast}},
                      [&after] { after.set_value(); });
  ASSERT_EQ(after.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(called.load());
}

TEST_F(TheServicesTest, AKeptHandleAfterTheRegistryIsGoneLogsAndCallsTheCompletion) {
  std::shared_ptr<orvanta::EventDispatchService> kept;
  {
    auto registry = TheServices::create(factories());
    kept = registry->controller()->eventDispatch();
  }
  orvanta::test::LogCapture capture;
  bool called = false;
  kept->sendAsync(TarselClientExternalEvent{TarselClientExternalEvent::NetworkChanged{true}},
                  [&called] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_TRUE(capture.waitFor(
      "Controller Service",
      "EventDispatchServiceProxy: weak reference to EventDispatchService is nil, cannot sendAsync event"));
}

TEST_F(TheServicesTest, TwoThreadsAskingForTheSharedRegistryBuildOne) {
  std::atomic<int> built{0};
  auto factories = this->factories();
  auto socket = factories.tarselSocket;
  factories.tarselSocket = [&built, socket](TheServices& registry) {
    ++built;
    std::this_thread::sleep_for(20ms);
    return socket(registry);
  };
  TheServices::installSharedFactories(std::move(factories));
  const TheServices* first = nullptr;
  const TheServices* second = nullptr;
  std::thread a([&first] { first = TheServices::shared().get(); });
  std::thread b([&second] { second = TheServices::shared().get(); });
  a.join();
  b.join();
  EXPECT_EQ(first, second);
  EXPECT_EQ(built.load(), 1);
}

TEST_F(TheServicesTest, TheSupportClientSideIsAttachedAndItsNoticesBecomeToasts) {
  auto session = std::make_shared<TarselSessionController>(TarselSessionController::Dependencies{});
  auto registry = TheServices::create(factories(session));
  // A state report about another session: stalled, with a notice.
  registry->storage()->set("C1", StorageKey::sessionCode);
  session->handleSessionStateResponse({{"notstarted", true},
                                       {"streaming", false},
                                       {"paused", false},
                                       {"initiating", false},
                                       {"failedtostart", false},
                                       {"failedtoinititate", false},
                                       {"stopped", false}});
  std::shared_ptr<TarselNotificationController> toasts;
  for (const auto& controller : registry->controller()->controllers())
    if (auto found = std::dynamic_pointer_cast<TarselNotificationController>(controller))
      toasts = found;
  ASSERT_NE(toasts, nullptr);
  ASSERT_TRUE(orvanta::test::eventually([&] { return toasts->model().notifications.size() == 1; }));
  const auto toast = toasts->model().notifications[0];
  EXPECT_EQ(toast->message, "Could not start stream. Not started. Not streaming. ");
  EXPECT_EQ(toast->duration, ToastNotificationDuration::longDuration);
  EXPECT_TRUE(toast->autodismiss);
}

// Without root the board's serial is unreadable: the signature is then the machine's application-specific
// id, the same for every registry the machine builds.
TEST_F(TheServicesTest, TheDeviceSignatureIsTheSerialElseTheMachinesOwnId) {
  if (!PasswordManager::appSpecificMachineId())
    GTEST_SKIP() << "this machine has no machine id";
  struct Case {
    std::optional<std::string> serial;
    std::string signature;
  };
  const Case cases[] = {{"PF2ABCDE", "PF2ABCDE"}, {std::nullopt, *PasswordManager::appSpecificMachineId()}};
  for (const auto& c : cases) {
    const auto signatureOfNewRegistry = [&] {
      auto registry = TheServices::create(factories(nullptr, [&](TheServices::Environment& environment) {
        environment.hardwareSerial = [serial = c.serial] { return serial; };
        environment.appSpecificMachineId = &PasswordManager::appSpecificMachineId;
      }));
      return registry->passwordManager()->deviceSignature();
    };
    const auto first = signatureOfNewRegistry();
    EXPECT_EQ(first, c.signature);
    EXPECT_EQ(signatureOfNewRegistry(), first);
  }
}

}  // namespace
}  // namespace tarsel
