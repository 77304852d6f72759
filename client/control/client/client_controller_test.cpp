#include "client/control/client/client_controller.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/backend/fake_backend_service.h"
#include "client/control/events/session_events.h"
#include "client/control/ipc/fake_inter_process_communication_service.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/transport/fake_transport_registry.h"
#include "client/ui/dialogs/events/notifications_events.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using U = ClientUserEvent;
using F = ClientEffectsFeedbackEvent;
using State = ClientModel::ClientState;

// Records the events sent to other loops by their type.
class RecordingDispatcher final : public EventDispatchService {
 public:
  std::vector<std::string> sent() {
    std::lock_guard guard(lock_);
    return sent_;
  }
  void sendUserEvent(std::type_index type, std::any) override { record(type); }
  void sendUserEventAsync(std::type_index type, std::any, Completion) override { record(type); }
  void sendExternalEvent(std::type_index type, std::any event) override { recordExternal(type, event); }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    recordExternal(type, event);
  }

 private:
  void recordExternal(std::type_index type, const std::any& event) {
    if (type == typeid(SessionExternalEvent)) {
      const auto& value = std::any_cast<const SessionExternalEvent&>(event).value;
      if (std::holds_alternative<SessionExternalEvent::EndSession>(value))
        return push("session.endSession");
      if (std::holds_alternative<SessionExternalEvent::InitiateSession>(value))
        return push("session.initiateSession");
      return push("session.other");
    }
    if (type == typeid(NotificationsExternalEvent)) {
      const auto& value = std::any_cast<const NotificationsExternalEvent&>(event).value;
      return push(std::holds_alternative<NotificationsExternalEvent::Shutdown>(value)
                      ? "notifications.shutdown"
                      : "notifications.other");
    }
    record(type);
  }
  void record(std::type_index) { push("other"); }
  void push(std::string text) {
    std::lock_guard guard(lock_);
    sent_.push_back(std::move(text));
  }
  std::mutex lock_;
  std::vector<std::string> sent_;
};

BackendCallStatus statusOf(BackendCallStatus::Kind kind) {
  BackendCallStatus status;
  status.kind = kind;
  return status;
}

class ClientControllerTest : public ::testing::Test {
 protected:
  void make(std::optional<int> promptTimeout, bool rootLoginWindow = false) {
    ServiceFactories factories;
    factories.slot<InterProcessCommunicationService>() = [this] {
      return ServiceEntry<InterProcessCommunicationService>::of(ipc);
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    factories.slot<StorageService>() = [this] { return ServiceEntry<StorageService>::of(storage); };
    registry = TheServices::create(factories);
    controller =
        makeController<ClientController>(ClientController::Options{.services = registry,
                                                                   .backend = backend,
                                                                   .userPromptTimeoutSeconds = promptTimeout,
                                                                   .rootLoginWindowRun = rootLoginWindow,
                                                                   .scheduler = scheduler,
                                                                   .eventDispatch = dispatcher});
    controller->start();
  }

  void TearDown() override {
    if (controller)
      controller->stop();
    if (registry)
      registry->dispose();
  }

  // Every effect of the events before has run once this returns: the event asks for what the flag already is.
  void settle() {
    controller->dispatchEventSync(ClientExternalEvent{ClientExternalEvent::RequireConfirmEndSession{}});
  }

  State state() { return controller->model().state; }

  // A code discovered without device validation: the consent view is up and the monitor runs.
  void reachConsent() {
    controller->dispatchEventSync(U{U::DiscoverSession{"123456789", false}});
    controller->dispatchEventSync(F{F::DidDiscoverSession{}});
    controller->dispatchEventSync(F{F::DidSkipValidationDevice{}});
    settle();
    ASSERT_EQ(state(), State::authorizing());
  }

  bool consentTimeoutPosted() {
    for (const auto& [name, payload] : ipc->posts()) {
      if (name == InterProcessMessageName::sessionStartCompletedStatus &&
          payload == InterProcessPayload{{"status", std::int64_t{400}},
                                         {"reason", std::string("user-consent-timeout")}})
        return true;
    }
    return false;
  }

  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::shared_ptr<FakeBackendService> backend = std::make_shared<FakeBackendService>();
  std::shared_ptr<FakeInterProcessCommunicationService> ipc =
      std::make_shared<FakeInterProcessCommunicationService>();
  std::shared_ptr<RecordingDispatcher> dispatcher = std::make_shared<RecordingDispatcher>();
  std::shared_ptr<test::FakeDataModelService> models = std::make_shared<test::FakeDataModelService>();
  std::shared_ptr<TheStorageService> storage = [] {
    static std::atomic<int> counter{0};
    const std::string suffix = std::to_string(counter.fetch_add(1));
    return std::make_shared<TheStorageService>("client-app-" + suffix + ".json",
                                               "client-session-" + suffix + ".json");
  }();
  std::shared_ptr<TheServices> registry;
  std::shared_ptr<ClientController> controller;
};

TEST_F(ClientControllerTest, ConsentWaitWithAPromptTimeoutPollsThenTimesOut) {
  make(20);
  reachConsent();
  scheduler->advance(9900ms);
  settle();
  EXPECT_TRUE(backend->pendingInitiateCodes().empty());
  scheduler->advance(100ms);
  ASSERT_TRUE(test::eventually([&] { return !backend->pendingInitiateCodes().empty(); }));
  EXPECT_EQ(backend->pendingInitiateCodes(), std::vector<std::string>{"123456789"});
  ASSERT_TRUE(backend->answerInitiateSupport(std::nullopt, statusOf(BackendCallStatus::Kind::success)));
  settle();
  scheduler->advance(9900ms);
  settle();
  EXPECT_FALSE(consentTimeoutPosted());
  scheduler->advance(100ms);
  ASSERT_TRUE(test::eventually([&] { return consentTimeoutPosted(); }));
  settle();
  EXPECT_EQ(dispatcher->sent().back(), "session.endSession");
  // The client waits for the session's end.
  EXPECT_EQ(state(), State::authorizing());
  EXPECT_TRUE(backend->pendingInitiateCodes().empty());
}

TEST_F(ClientControllerTest, ConsentWaitDefaultsToSixtySeconds) {
  make(std::nullopt);
  reachConsent();
  for (int check = 1; check <= 5; ++check) {
    scheduler->advance(10s);
    ASSERT_TRUE(test::eventually([&] { return !backend->pendingInitiateCodes().empty(); })) << check;
    ASSERT_TRUE(backend->answerInitiateSupport(std::nullopt, statusOf(BackendCallStatus::Kind::success)));
    settle();
  }
  EXPECT_FALSE(consentTimeoutPosted());
  scheduler->advance(10s);
  ASSERT_TRUE(test::eventually([&] { return consentTimeoutPosted(); }));
}

TEST_F(ClientControllerTest, PollAnswerSessionEndedCountsDownAndAnAnswerAfterConsentChangesNothing) {
  make(std::nullopt);
  reachConsent();
  scheduler->advance(10s);
  ASSERT_TRUE(test::eventually([&] { return !backend->pendingInitiateCodes().empty(); }));
  ASSERT_TRUE(backend->answerInitiateSupport(std::nullopt, statusOf(BackendCallStatus::Kind::sessionEnded)));
  ASSERT_TRUE(test::eventually([&] { return state() == State::autoclosing(10); }));

  // Another run: the user consents while a poll is out; its answer schedules nothing.
  controller->stop();
  registry->dispose();
  backend = std::make_shared<FakeBackendService>();
  make(std::nullopt);
  reachConsent();
  scheduler->advance(10s);
  ASSERT_TRUE(test::eventually([&] { return !backend->pendingInitiateCodes().empty(); }));
  controller->dispatchEventSync(U{U::AuthorizeSession{true, false}});
  ASSERT_TRUE(backend->answerInitiateSupport(std::nullopt, statusOf(BackendCallStatus::Kind::sessionEnded)));
  settle();
  scheduler->advance(60s);
  settle();
  EXPECT_TRUE(backend->pendingInitiateCodes().empty());
  EXPECT_FALSE(consentTimeoutPosted());
  EXPECT_NE(state(), State::disconnected());
}

TEST_F(ClientControllerTest, CountdownShowsEachSecondThenStops) {
  make(std::nullopt);
  controller->dispatchEventSync(F{F::DidUpdateAutoClose{5}});
  for (int left = 5; left >= 1; --left) {
    settle();
    EXPECT_EQ(state(), State::autoclosing(left));
    scheduler->advance(999ms);
    settle();
    EXPECT_EQ(state(), State::autoclosing(left));
    scheduler->advance(1ms);
    if (left > 1)
      ASSERT_TRUE(test::eventually([&] { return state() == State::autoclosing(left - 1); }));
  }
  ASSERT_TRUE(test::eventually([&] { return state() == State::closed(); }));
  EXPECT_EQ(dispatcher->sent().back(), "notifications.shutdown");
}

TEST_F(ClientControllerTest, CloseNowCancelsARunningCountdown) {
  make(std::nullopt);
  controller->dispatchEventSync(F{F::DidUpdateAutoClose{5}});
  settle();
  controller->dispatchEventSync(U{U::Close{}});
  ASSERT_TRUE(test::eventually([&] { return state() == State::closed(); }));
  scheduler->advance(10s);
  settle();
  EXPECT_EQ(state(), State::closed());
}

TEST_F(ClientControllerTest, RootLoginWindowRunClosesWithoutCountdown) {
  make(std::nullopt, true);
  controller->dispatchEventSync(F{F::DidStartSession{}});
  controller->dispatchEventSync(F{F::DidEndSession{}});
  ASSERT_TRUE(test::eventually([&] { return state() == State::closed(); }));
}

TEST_F(ClientControllerTest, AnAcceptedCertificateIsRememberedForTheSessionUntilTheServicesStop) {
  SessionModel session;
  session.sessionID = "sess-1";
  session.sessionPin = "123456789";
  models->session->set(session);
  models->providesSession = true;
  make(std::nullopt);
  const std::string key = "IgnoreCertificationWarningForSessions";
  // Not accepted: nothing is remembered.
  controller->dispatchEventSync(F{F::DidStartSession{}});
  settle();
  EXPECT_EQ(storage->appStorageValue<std::vector<std::string>>(key), std::nullopt);

  controller->dispatchEventSync(F{F::DidProceedWithInvalidCertificate{true}});
  controller->dispatchEventSync(F{F::DidStartSession{}});
  settle();
  EXPECT_EQ(storage->appStorageValue<std::vector<std::string>>(key),
            (std::vector<std::string>{"123456789", "sess-1"}));
  controller->dispatchEventSync(F{F::DidStartSession{}});
  settle();
  EXPECT_EQ(storage->appStorageValue<std::vector<std::string>>(key)->size(), 2u);

  controller->dispatchEventSync(U{U::Close{}});
  ASSERT_TRUE(test::eventually([&] { return state() == State::closed(); }));
  EXPECT_EQ(storage->appStorageValue<std::vector<std::string>>(key), std::nullopt);
}

}  // namespace
}  // namespace orvanta
