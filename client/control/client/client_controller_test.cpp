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
#include "client/control/client/session_expiration_handler.h"
#include "client/control/events/session_events.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "client/filetransfer/events/file_transfer_model.h"
#include "client/filetransfer/file_transfer_service.h"
#include "client/framework/observe/published.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/transport/fake_transport_registry.h"
#include "client/notifications/notifications_events.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using U = ClientUserEvent;
using F = ClientEffectsFeedbackEvent;
using State = ClientModel::ClientState;
using N = NotificationsExternalEvent;
using SessionState = SessionModel::SessionState;

// Records the events sent to other loops by their type, and keeps the notifications (with their callbacks) for
// the test to answer.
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
      const auto& notification = std::any_cast<const NotificationsExternalEvent&>(event);
      {
        std::lock_guard guard(lock_);
        notifications_.push_back(notification);
      }
      return push(std::holds_alternative<NotificationsExternalEvent::Shutdown>(notification.value)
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
  std::vector<NotificationsExternalEvent> notifications_;

 public:
  // The notifications of case T sent so far, in order.
  template <typename T>
  std::vector<T> notifications() {
    std::lock_guard guard(lock_);
    std::vector<T> found;
    for (const auto& notification : notifications_) {
      if (const auto* value = std::get_if<T>(&notification.value))
        found.push_back(*value);
    }
    return found;
  }
};

// The session and file-transfer models as their loops would publish them.
class TestModels final : public ServiceBase, public DataModelService {
 public:
  std::shared_ptr<test::SessionModelSource> session = std::make_shared<test::SessionModelSource>();
  bool providesSession = false;
  Published<FileTransferModel> transfers;

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (providesSession && type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (type == typeid(FileTransferModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<FileTransferModel>>(transferSource_));
    return std::nullopt;
  }

 private:
  class TransferSource final : public ProvidesData<FileTransferModel> {
   public:
    explicit TransferSource(TestModels& owner) : owner_(owner) {}
    FileTransferModel data() const override { return owner_.transfers.get(); }
    Publisher<FileTransferModel> dataPublisher() const override { return owner_.transfers.publisher(); }

   private:
    TestModels& owner_;
  };
  std::shared_ptr<TransferSource> transferSource_ = std::make_shared<TransferSource>(*this);
};

class DeviceCertsSocket final : public FakeSocketService {
 public:
  void setDeviceCerts(std::optional<std::vector<std::string>> certificates) override {
    std::lock_guard guard(lock_);
    deviceCerts_ = std::move(certificates);
  }
  std::optional<std::vector<std::string>> deviceCerts() {
    std::lock_guard guard(lock_);
    return deviceCerts_;
  }

 private:
  std::mutex lock_;
  std::optional<std::vector<std::string>> deviceCerts_;
};

class CountingFileTransferService final : public ServiceBase, public FileTransferService {
 public:
  void setDelegate(std::weak_ptr<FileTransferServiceDelegate>) override {}
  void startDownload(const FileItem&) override {}
  void uploadFile(const std::optional<std::string>&, const FileItem&) override {}
  void cancelTask(const FileItem&) override {}
  std::optional<std::filesystem::path> findDownloadedFile(const std::string&) override {
    return std::nullopt;
  }
  std::filesystem::path downloadDirectory() override { return {}; }
  void deleteTransferredFiles() override { ++deletions; }
  void checkFileExists(const FileItem&) override {}
  bool localFileExists(const FileItem&) override { return false; }

  std::atomic<int> deletions{0};
};

class CountingExpirationHandler final : public SessionExpirationHandler {
 public:
  void handleSessionExpiration() override { ++calls; }
  std::atomic<int> calls{0};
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
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(socket));
    };
    factories.slot<FileTransferService>() = [this] { return ServiceEntry<FileTransferService>::of(files); };
    registry = TheServices::create(factories);
    controller = makeController<ClientController>(ClientController::Options{
        .services = registry,
        .backend = backend,
        .userPromptTimeoutSeconds = promptTimeout,
        .rootLoginWindowRun = rootLoginWindow,
        .scheduler = scheduler,
        .eventDispatch = dispatcher,
        .validateDevice =
            [this](const SupportConfig::Validation& validation) {
              validatedWith.push_back(validation);
              return std::vector<std::string>{"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----"};
            },
        .sessionExpirationHandler = expiration,
    });
    controller->start();
  }

  // The previous run ends as the application would end it; the next make() is a relaunch on the same storage.
  void relaunch() {
    controller->stop();
    registry->dispose();
    dispatcher = std::make_shared<RecordingDispatcher>();
    backend = std::make_shared<FakeBackendService>();
    make(std::nullopt);
  }

  void publishSession(SessionState state,
                      std::optional<std::string> sessionID = "sess-1",
                      std::optional<std::string> pin = "123456789") {
    SessionModel session = models->session->data();
    session.state = std::move(state);
    session.sessionID = std::move(sessionID);
    session.sessionPin = std::move(pin);
    models->session->set(session);
    models->providesSession = true;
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
    // Without a session model there is no validation to run: it is skipped.
    controller->dispatchEventSync(F{F::DidDiscoverSession{}});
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
  std::shared_ptr<TestModels> models = std::make_shared<TestModels>();
  std::shared_ptr<TheStorageService> storage = [] {
    static std::atomic<int> counter{0};
    const std::string suffix = std::to_string(counter.fetch_add(1));
    return std::make_shared<TheStorageService>("client-app-" + suffix + ".json",
                                               "client-session-" + suffix + ".json");
  }();
  std::shared_ptr<DeviceCertsSocket> socket = std::make_shared<DeviceCertsSocket>();
  std::shared_ptr<CountingFileTransferService> files = std::make_shared<CountingFileTransferService>();
  std::shared_ptr<CountingExpirationHandler> expiration = std::make_shared<CountingExpirationHandler>();
  std::vector<SupportConfig::Validation> validatedWith;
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

// What the back end is told for one certificate question.
struct Answers {
  std::mutex lock;
  std::vector<bool> given;
  std::function<void(bool)> recorder() {
    return [this](bool proceed) {
      std::lock_guard guard(lock);
      given.push_back(proceed);
    };
  }
  std::vector<bool> all() {
    std::lock_guard guard(lock);
    return given;
  }
};

TEST_F(ClientControllerTest, DeviceValidationSendsTheAcceptedCertificatesOnlyWhenTheSessionAsksForIt) {
  models->providesSession = true;
  make(std::nullopt);
  struct Case {
    const char* name;
    std::optional<bool> enabled;  // none: no configuration
  };
  const Case cases[] = {
      {"no configuration", std::nullopt}, {"validation off", false}, {"validation on", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionModel session = models->session->data();
    session.sessionConfig.reset();
    if (c.enabled) {
      session.sessionConfig = SupportConfig{};
      session.sessionConfig->validation.enabled = *c.enabled;
      session.sessionConfig->validation.ekuFilter = "clientAuth";
    }
    models->session->set(session);
    socket->setDeviceCerts(std::nullopt);
    validatedWith.clear();

    controller->dispatchEventSync(U{U::DiscoverSession{"123456789", false}});
    controller->dispatchEventSync(F{F::DidDiscoverSession{}});
    settle();
    EXPECT_EQ(state(), State::authorizing());
    if (c.enabled == true) {
      ASSERT_EQ(validatedWith.size(), 1u);
      EXPECT_EQ(validatedWith[0].ekuFilter, "clientAuth");
      EXPECT_EQ(socket->deviceCerts(),
                (std::vector<std::string>{"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----"}));
    } else {
      EXPECT_TRUE(validatedWith.empty());
      EXPECT_EQ(socket->deviceCerts(), std::nullopt);
    }
  }
}

TEST_F(ClientControllerTest, EndOfSessionQuestionOffersDeletingOnlyFilesReceivedAndOnDisk) {
  models->providesSession = true;
  make(std::nullopt);
  publishSession(SessionState::started());
  ASSERT_TRUE(test::eventually([&] { return state() == State::connected(); }));

  const auto file = [](FileItem::FileType type, FileItemStatus status, bool onDisk) {
    FileItem item;
    item.id = newFileItemId();
    item.name = "report.pdf";
    item.type = type;
    item.status = status;
    if (onDisk)
      item.localFilePath = "/tmp/report.pdf";
    return item;
  };
  const auto done = FileItemStatus::of(FileItemStatus::Kind::done);
  using T = FileItem::FileType;
  struct Case {
    const char* name;
    std::vector<FileItem> files;
    bool offersDeleting;
  };
  const Case cases[] = {
      {"no files", {}, false},
      {"a received file on disk", {file(T::upload, done, true), file(T::download, done, true)}, true},
      {"a received file without a local copy", {file(T::download, done, false)}, false},
      {"a download still running", {file(T::download, FileItemStatus::ofProgress(0.5), true)}, false},
      {"a sent file only", {file(T::upload, done, true)}, false},
  };
  std::size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    models->transfers.set(FileTransferModel{c.files});
    controller->dispatchEventSync(U{U::EndSession{}});
    settle();
    const auto questions = dispatcher->notifications<N::ConfirmEndSession>();
    ASSERT_EQ(questions.size(), ++asked);
    EXPECT_EQ(questions.back().message, "Do you want to end the support session?");
    EXPECT_EQ(questions.back().notificationType, N::NotificationType::information);
    EXPECT_EQ(questions.back().showDeleteCheckbox, c.offersDeleting);
    EXPECT_EQ(state(), State::confirmEndSession());
    questions.back().callback(false);
    ASSERT_TRUE(test::eventually([&] { return state() == State::connected(); }));
  }

  dispatcher->notifications<N::ConfirmEndSession>().back().callback(true);
  ASSERT_TRUE(test::eventually([&] { return state() == State::disconnecting(); }));
  settle();
  EXPECT_EQ(dispatcher->sent().back(), "session.endSession");
  EXPECT_EQ(backend->endSupportCalls(), 1);

  // A session that does not run has nothing to confirm.
  publishSession(SessionState::joinedMeeting());
  controller->dispatchEventSync(U{U::EndSession{}});
  settle();
  EXPECT_EQ(dispatcher->notifications<N::ConfirmEndSession>().size(), asked);
  EXPECT_EQ(state(), State::disconnecting());
  EXPECT_EQ(backend->endSupportCalls(), 2);

  controller->dispatchEventSync(U{U::LeaveSession{}});
  settle();
  EXPECT_EQ(backend->endSupportCalls(), 3);
}

TEST_F(ClientControllerTest, AnAcceptedCertificateCoversThatHostAndFingerprintInThatSessionOnly) {
  test::LogCapture capture;
  models->providesSession = true;
  make(std::nullopt);
  controller->dispatchEventSync(U{U::DiscoverSession{"123456789", false}});
  const auto warning = backend->warningCallback();
  ASSERT_TRUE(warning);

  Answers first;
  warning({"Example Issuing CA", "api.test", "fp-1"}, first.recorder());
  auto questions = dispatcher->notifications<N::ConfirmCertWarning>();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(
      questions[0].message,
      "The certificate of the server cannot be trusted.\n\nIssuer: Example Issuing CA\n\nAre you sure you "
      "want to continue?");
  EXPECT_EQ(questions[0].notificationType, N::NotificationType::error);
  EXPECT_FALSE(questions[0].defaultProceed);
  EXPECT_TRUE(first.all().empty());
  questions[0].callback(true);
  EXPECT_EQ(first.all(), std::vector<bool>{true});
  ASSERT_TRUE(test::eventually([&] { return controller->model().ignoreInvalidCertificate == true; }));

  // The same certificate again is let through without a question.
  Answers again;
  warning({"Example Issuing CA", "api.test", "fp-1"}, again.recorder());
  EXPECT_EQ(again.all(), std::vector<bool>{true});
  EXPECT_EQ(dispatcher->notifications<N::ConfirmCertWarning>().size(), 1u);

  // The session starts: its code and identifier are kept with that certificate.
  publishSession(SessionState::started());
  ASSERT_TRUE(test::eventually([&] { return state() == State::connected(); }));
  settle();
  const auto stored = storage->appStorageJSON("IgnoreCertificationWarningForSessions");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, nlohmann::json::parse(R"([
      {"session": "123456789", "host": "api.test", "fingerprint": "fp-1"},
      {"session": "sess-1", "host": "api.test", "fingerprint": "fp-1"}])"));

  // After a relaunch the pair holds only for that code: another code is asked.
  relaunch();
  controller->dispatchEventSync(U{U::DiscoverSession{"555666777", false}});
  Answers otherCode;
  backend->warningCallback()({"Example Issuing CA", "api.test", "fp-1"}, otherCode.recorder());
  EXPECT_EQ(dispatcher->notifications<N::ConfirmCertWarning>().size(), 1u);
  EXPECT_TRUE(otherCode.all().empty());

  // The same code passes at once; another certificate or another host is asked.
  controller->dispatchEventSync(U{U::DiscoverSession{"123456789", false}});
  Answers relaunched;
  backend->warningCallback()({"Example Issuing CA", "api.test", "fp-1"}, relaunched.recorder());
  EXPECT_EQ(relaunched.all(), std::vector<bool>{true});
  ASSERT_TRUE(test::eventually([&] { return controller->model().ignoreInvalidCertificate == true; }));
  Answers otherCertificate;
  Answers otherHost;
  backend->warningCallback()({"Example Issuing CA", "api.test", "fp-2"}, otherCertificate.recorder());
  backend->warningCallback()({"Example Issuing CA", "cdn.test", "fp-1"}, otherHost.recorder());
  questions = dispatcher->notifications<N::ConfirmCertWarning>();
  ASSERT_EQ(questions.size(), 3u);

  // A refusal closes the client, which forgets every pair.
  questions[1].callback(false);
  EXPECT_EQ(otherCertificate.all(), std::vector<bool>{false});
  ASSERT_TRUE(test::eventually([&] { return state() == State::closed(); }));
  EXPECT_EQ(storage->appStorageJSON("IgnoreCertificationWarningForSessions"), std::nullopt);
  EXPECT_EQ(backend->clearedCertificates(), 1);

  for (const auto& entry : capture.entries())
    EXPECT_EQ(entry.message.find("123456789"), std::string::npos) << entry.message;
}

TEST_F(ClientControllerTest, OnlyAnEndedSessionIsReportedToTheExpirationHandler) {
  make(std::nullopt);
  using Reason = SessionModel::SessionInitiationFailureReason;
  struct Case {
    const char* name;
    Reason reason;
    int expirations;
    std::string message;
  };
  const Case cases[] = {
      {"session ended", Reason::sessionEnded(), 1,
       "This session code is not valid. Check the code and try again."},
      {"organization refused", Reason::organizationNotAllowed(), 0,
       "Sessions of this organization are not allowed on this computer."},
      {"network error", Reason::networkError("", -1003), 0,
       "The service cannot be reached. Check your internet connection and try again."},
      {"certificate refused", Reason::networkError("", -999), 0,
       "The connection is not secure: the server's certificate could not be verified."},
      {"unknown code", Reason::networkError("", 404), 0,
       "This session code is not valid. Check the code and try again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expiration->calls = 0;
    controller->dispatchEventSync(U{U::DiscoverSession{"123456789", false}});
    controller->dispatchEventSync(F{F::DidFailToDiscoverSession{c.reason}});
    settle();
    EXPECT_EQ(expiration->calls, c.expirations);
    ASSERT_FALSE(dispatcher->notifications<N::Confirm>().empty());
    EXPECT_EQ(dispatcher->notifications<N::Confirm>().back().message, c.message);
  }
  // A handler given later replaces the first; none at all is fine too.
  auto later = std::make_shared<CountingExpirationHandler>();
  controller->setSessionExpirationHandler(later);
  controller->dispatchEventSync(F{F::DidFailToDiscoverSession{Reason::sessionEnded()}});
  settle();
  EXPECT_EQ(later->calls, 1);
  controller->setSessionExpirationHandler(nullptr);
  controller->dispatchEventSync(F{F::DidFailToDiscoverSession{Reason::sessionEnded()}});
  settle();
  EXPECT_EQ(later->calls, 1);
}

TEST_F(ClientControllerTest, StoppingDeletesTheTransferredFilesOnlyWhenTheSessionSaysSo) {
  models->providesSession = true;
  make(std::nullopt);
  for (const bool policy : {false, true}) {
    SessionModel session = models->session->data();
    session.fileDeletionPolicy = policy;
    models->session->set(session);
    const int before = files->deletions;
    controller->dispatchEventSync(U{U::Close{}});
    ASSERT_TRUE(test::eventually([&] { return state() == State::closed(); }));
    EXPECT_EQ(files->deletions - before, policy ? 1 : 0) << policy;
  }
}

TEST_F(ClientControllerTest, StoredConsentSkipsTheQuestionForThatSessionOnly) {
  storage->setSessionValue("sess-1", SessionStorageKey::confirmConsent, true);
  models->providesSession = true;
  make(std::nullopt);

  controller->dispatchEventSync(U{U::DiscoverSession{"123456789", false}});
  publishSession(SessionState::initiating());
  publishSession(SessionState::initiated());
  // Consent was given before (a reconnection or a relaunch): the session starts without the question.
  ASSERT_TRUE(test::eventually([&] { return state() == State::connecting(); }));
  publishSession(SessionState::started());
  ASSERT_TRUE(test::eventually([&] { return state() == State::connected(); }));

  // The next code is another session: its consent is asked for.
  controller->dispatchEventSync(U{U::DiscoverSession{"555666777", false}});
  publishSession(SessionState::initiating(), "sess-2", "555666777");
  publishSession(SessionState::initiated(), "sess-2", "555666777");
  ASSERT_TRUE(test::eventually([&] { return state() == State::authorizing(); }));
  EXPECT_TRUE(controller->model().confirmConsent);
}
}  // namespace
}  // namespace orvanta
