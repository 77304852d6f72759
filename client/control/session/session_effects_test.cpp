// The session loop's effects against fakes: a back end answered by the test, the agent channel, the real
// channels over a fake socket whose acknowledgements the test gives, models the test publishes, the real
// storage, a display-awake fake and a manual clock.
#include <gtest/gtest.h>

#include <unistd.h>
#include <any>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/backend/fake_backend_service.h"
#include "client/collaboration/events/enhanced_logging_events.h"
#include "client/collaboration/events/enhanced_logging_model.h"
#include "client/collaboration/events/laser_pointer_events.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/control/reboot/reboot_os_utils_pkg.h"
#include "client/control/session/session_controller.h"
#include "client/filetransfer/events/file_transfer_events.h"
#include "client/framework/models/session_storage_key.h"
#include "client/framework/models/state_model.h"
#include "client/framework/observe/published.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"
#include "client/media/events/streaming_events.h"
#include "client/media/events/streaming_model.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/events/transport_events.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/the_communication_service.h"
#include "platform/awake/fake_awake.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Json = platform::socketio::Json;
using U = SessionUserEvent;
using X = SessionExternalEvent;
using F = SessionEffectsFeedbackEvent;
using State = SessionModel::SessionState;
using CallKind = BackendCallStatus::Kind;
using P = PermissionPrivilege;

constexpr const char* kCode = "123456789";
constexpr const char* kHostToken = "host-token-0f1e2d3c";

template <typename M>
class ModelSource final : public ProvidesData<M> {
 public:
  M data() const override { return model_.get(); }
  Publisher<M> dataPublisher() const override { return model_.publisher(); }
  void set(M model) { model_.set(std::move(model)); }

 private:
  Published<M> model_;
};

// The other loops' models, published by the test.
class Models final : public ServiceBase, public DataModelService {
 public:
  std::shared_ptr<ModelSource<StreamingModel>> streaming = std::make_shared<ModelSource<StreamingModel>>();
  std::shared_ptr<ModelSource<StateModel>> state = std::make_shared<ModelSource<StateModel>>();
  std::shared_ptr<ModelSource<EnhancedLoggingModel>> enhancedLogging =
      std::make_shared<ModelSource<EnhancedLoggingModel>>();
  std::shared_ptr<ModelSource<RemoteControlModel>> remoteControl =
      std::make_shared<ModelSource<RemoteControlModel>>();
  std::shared_ptr<ModelSource<LaserPointerModel>> laserPointer =
      std::make_shared<ModelSource<LaserPointerModel>>();

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (type == typeid(StateModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StateModel>>(state));
    if (type == typeid(EnhancedLoggingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<EnhancedLoggingModel>>(enhancedLogging));
    if (type == typeid(RemoteControlModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<RemoteControlModel>>(remoteControl));
    if (type == typeid(LaserPointerModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<LaserPointerModel>>(laserPointer));
    return std::nullopt;
  }
};

template <typename E>
std::string caseOf(const std::any& event, std::string_view prefix, std::vector<std::string_view> names) {
  const auto index = std::any_cast<const E&>(event).value.index();
  return std::string(prefix) + "." +
         (index < names.size() ? std::string(names[index]) : std::to_string(index));
}

// Records the events sent to other loops as "Loop.case", and keeps the notification questions so that the
// test can answer them.
class RecordingDispatcher final : public EventDispatchService {
 public:
  std::vector<std::string> sent() {
    std::lock_guard guard(lock_);
    return sent_;
  }
  void clear() {
    std::lock_guard guard(lock_);
    sent_.clear();
  }
  std::vector<NotificationsExternalEvent> questions() {
    std::lock_guard guard(lock_);
    return questions_;
  }
  std::vector<StreamingExternalEvent> streamingStarts() {
    std::lock_guard guard(lock_);
    return streamingStarts_;
  }
  std::vector<std::string> reconnectTokens() {
    std::lock_guard guard(lock_);
    return tokens_;
  }

  void sendUserEvent(std::type_index type, std::any event) override { record(type, event); }
  void sendUserEventAsync(std::type_index type, std::any event, Completion) override { record(type, event); }
  void sendExternalEvent(std::type_index type, std::any event) override { record(type, event); }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    record(type, event);
  }

 private:
  void record(std::type_index type, const std::any& event) {
    std::lock_guard guard(lock_);
    if (type == typeid(StreamingExternalEvent)) {
      const auto& streaming = std::any_cast<const StreamingExternalEvent&>(event);
      if (const auto* start = std::get_if<StreamingExternalEvent::Start>(&streaming.value))
        return sent_.push_back(start->withStreaming ? "Streaming.start(true)" : "Streaming.start(false)");
      return sent_.push_back(caseOf<StreamingExternalEvent>(
          event, "Streaming", {"start", "reset", "stopStreaming", "pauseStreaming", "resumeStreaming"}));
    }
    if (type == typeid(StreamingUserEvent)) {
      const auto& selected = std::get<0>(std::any_cast<const StreamingUserEvent&>(event).value);
      return sent_.push_back("Streaming.screenSelected(" + std::to_string(selected.displayNumber) + ")");
    }
    if (type == typeid(TransportExternalEvent)) {
      const auto& transport = std::any_cast<const TransportExternalEvent&>(event);
      if (const auto* token = std::get_if<TransportExternalEvent::ReceivedReconnectToken>(&transport.value))
        tokens_.push_back(token->token);
      return sent_.push_back(caseOf<TransportExternalEvent>(
          event, "Transport", {"networkChanged", "stop", "receivedReconnectToken"}));
    }
    if (type == typeid(RemoteControlExternalEvent))
      return sent_.push_back(caseOf<RemoteControlExternalEvent>(
          event, "RemoteControl", {"setRequestor", "start", "stop", "pause", "resume"}));
    if (type == typeid(RemoteControlUserEvent))
      return sent_.push_back(
          caseOf<RemoteControlUserEvent>(event, "RemoteControlUser", {"stopPrivacyCurtain"}));
    if (type == typeid(LaserPointerExternalEvent))
      return sent_.push_back(caseOf<LaserPointerExternalEvent>(event, "LaserPointer", {"start", "stop"}));
    if (type == typeid(EnhancedLoggingExternalEvent))
      return sent_.push_back(
          caseOf<EnhancedLoggingExternalEvent>(event, "EnhancedLogging", {"stop", "start"}));
    if (type == typeid(FileTransferExternalEvent))
      return sent_.push_back("FileTransfer.endAndCancel");
    if (type == typeid(SessionExternalEvent))
      return sent_.push_back(caseOf<SessionExternalEvent>(
          event, "Session",
          {"initiateSession", "startSession", "showPermissionRequest", "permissionRequestRemoved",
           "approvedRequestRemoved", "setMainWindowViewMode", "reportStatus", "endSession"}));
    if (type == typeid(NotificationsExternalEvent)) {
      questions_.push_back(std::any_cast<const NotificationsExternalEvent&>(event));
      return sent_.push_back(caseOf<NotificationsExternalEvent>(
          event, "Notifications",
          {"bypassUserPrompting", "confirm", "confirmYesNo", "confirmEndSession", "confirmFileDownload",
           "showBlockedFiles", "confirmCertWarning", "removeExistingCopies", "requestProxyUserPassword",
           "requestPermission", "cancelAllRequests", "cancelPendingNotification"}));
    }
    sent_.push_back(std::string("other:") + type.name());
  }

  std::mutex lock_;
  std::vector<std::string> sent_;
  std::vector<NotificationsExternalEvent> questions_;
  std::vector<StreamingExternalEvent> streamingStarts_;
  std::vector<std::string> tokens_;
};

class SessionEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    const std::string suffix = std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    storage =
        std::make_shared<TheStorageService>("fx-app-" + suffix + ".json", "fx-session-" + suffix + ".json");
    plistFolder = std::filesystem::temp_directory_path() / ("session-fx-" + suffix);
    std::filesystem::create_directories(plistFolder);
    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(socket));
    };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication);
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    factories.slot<StorageService>() = [this] { return ServiceEntry<StorageService>::of(storage); };
    factories.slot<InterProcessCommunicationService>() = [this] {
      return ServiceEntry<InterProcessCommunicationService>::of(ipc);
    };
    registry = TheServices::create(factories);
    controller = makeController<SessionController>(SessionController::Options{
        .services = registry,
        .backend = backend,
        .eventDispatch = dispatcher,
        .displayWake = awake,
        .rebootUtils = std::make_shared<RebootOSUtilsPKG>(plistFolder),
        .applyBranding = {},
        .scheduler = scheduler,
    });
    controller->start();
  }

  void TearDown() override {
    controller->stop();
    registry->dispose();
    std::filesystem::remove_all(plistFolder);
  }

  SessionModel model() const { return controller->model(); }
  // Every effect of the events before has run once this returns (the event changes nothing).
  void settle() { controller->dispatchEventSync(X{X::SetMainWindowViewMode{model().windowViewMode}}); }

  // The socket's emits of one kind on one channel, oldest first.
  std::vector<FakeSocketService::Emitted> emits(const std::string& event, const std::string& channel) {
    std::vector<FakeSocketService::Emitted> found;
    for (auto& emitted : socket->emitted())
      if (emitted.event == event && emitted.items.is_array() && !emitted.items.empty() &&
          emitted.items[0] == channel)
        found.push_back(emitted);
    return found;
  }
  bool emitArrives(const std::string& event, const std::string& channel, std::size_t count = 1) {
    return test::eventually([&] { return emits(event, channel).size() >= count; });
  }
  bool sentArrives(const std::string& name) {
    return test::eventually([&] {
      for (const auto& sent : dispatcher->sent())
        if (sent == name)
          return true;
      return false;
    });
  }
  bool wasSent(const std::string& name) {
    for (const auto& sent : dispatcher->sent())
      if (sent == name)
        return true;
    return false;
  }

  SupportData supportData() {
    SupportData data;
    data.hostAuthToken = kHostToken;
    return data;
  }

  // initiate -> initiated -> joiningMeeting -> joinedMeeting, with the back end answering.
  void joinSession() {
    controller->dispatchEventSync(X{X::InitiateSession{kCode}});
    ASSERT_TRUE(test::eventually([&] { return !backend->pendingInitiateCodes().empty(); }));
    SupportConfig config;
    config.id = "S-77";
    ASSERT_TRUE(backend->answerInitiateSupport(SessionInitiationData{config, {}}, BackendCallStatus{}));
    ASSERT_TRUE(test::eventually([&] { return model().state == State::initiated(); }));
    controller->dispatchEventSync(X{X::StartSession{kCode, std::nullopt}});
    settle();
    ASSERT_TRUE(backend->answerStartSupportMeeting(supportData(), BackendCallStatus{}));
    ASSERT_TRUE(test::eventually([&] { return model().state == State::joinedMeeting(); }));
    settle();
  }

  std::vector<std::pair<InterProcessMessageName, InterProcessPayload>> agentPosts() { return ipc->posts(); }

  void addViewer(const Viewer& viewer) {
    controller->dispatchEventSync(F{F::DidRequestUpdateViewers{{viewer}}});
  }

  std::shared_ptr<FakeSocketService> socket = std::make_shared<FakeSocketService>();
  std::shared_ptr<TheCommunicationService> communication = std::make_shared<TheCommunicationService>();
  std::shared_ptr<Models> models = std::make_shared<Models>();
  std::shared_ptr<TheStorageService> storage;
  std::shared_ptr<FakeBackendService> backend = std::make_shared<FakeBackendService>();
  std::shared_ptr<FakeInterProcessCommunicationService> ipc =
      std::make_shared<FakeInterProcessCommunicationService>();
  std::shared_ptr<RecordingDispatcher> dispatcher = std::make_shared<RecordingDispatcher>();
  std::shared_ptr<platform::awake::FakeAwakeHolds> awake =
      std::make_shared<platform::awake::FakeAwakeHolds>();
  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::filesystem::path plistFolder;
  std::shared_ptr<TheServices> registry;
  std::shared_ptr<SessionController> controller;
};

TEST_F(SessionEffectsTest, TheStartRoadEndsWithTheAgentToldTwoHundredAndNoSecretInTheLog) {
  test::LogCapture capture;
  joinSession();
  EXPECT_EQ(awake->held(), std::vector<std::string>{"display: Orvanta session started"});
  EXPECT_EQ(model().sessionID, kCode);
  EXPECT_TRUE(sentArrives("Streaming.start(true)"));
  EXPECT_EQ(dispatcher->reconnectTokens(), std::vector<std::string>{kHostToken});

  models->streaming->set(StreamingModel{.state = {.kind = StreamingModel::StreamingState::Kind::active}});
  ASSERT_TRUE(test::eventually([&] { return model().state == State::started(); }));
  ASSERT_TRUE(test::eventually([&] { return !agentPosts().empty(); }));
  const auto posts = agentPosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].first, InterProcessMessageName::sessionStartCompletedStatus);
  EXPECT_EQ(posts[0].second, (InterProcessPayload{{"status", std::int64_t{200}}}));
  // Without the edition's hook no relaunch file is written.
  EXPECT_FALSE(std::filesystem::exists(plistFolder / "session.plist"));

  Logging::shared().logger().waitForDeliveries();
  bool sawResponse = false;
  for (const auto& entry : capture.entries()) {
    EXPECT_EQ(entry.message.find(kCode), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find(kHostToken), std::string::npos) << entry.message;
    sawResponse = sawResponse || entry.message.starts_with("Init session response: ");
  }
  EXPECT_TRUE(sawResponse);
}

TEST_F(SessionEffectsTest, WithTheEditionHookTheCodeIsKeptFromStartToEnd) {
  controller->setSessionStartStopHandler(std::make_shared<SessionStartStopHandler>());
  joinSession();
  models->streaming->set(StreamingModel{.state = {.kind = StreamingModel::StreamingState::Kind::active}});
  ASSERT_TRUE(test::eventually([&] { return model().state == State::started(); }));
  ASSERT_TRUE(test::eventually([&] { return !agentPosts().empty(); }));
  EXPECT_EQ(RebootOSUtilsPKG(plistFolder).readSessionCode(), kCode);

  models->streaming->set(StreamingModel{.state = {.kind = StreamingModel::StreamingState::Kind::stopped}});
  ASSERT_TRUE(test::eventually([&] { return model().state == State::disconnected(); }));
  EXPECT_FALSE(std::filesystem::exists(plistFolder / "session.plist"));
  EXPECT_TRUE(awake->held().empty()) << "the local end lets the display sleep";
}

TEST_F(SessionEffectsTest, EveryFailedStartReachesTheAgentWithFiveHundredAndItsReason) {
  struct Case {
    const char* name;
    bool discovery;
    BackendCallStatus status;
    std::optional<std::string> errorText;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"discovery refused for the organisation",
       true,
       BackendCallStatus::of(CallKind::organizationNotAllowed),
       {},
       SessionModel::SessionInitiationFailureReason::organizationNotAllowed().description()},
      {"discovery success without data",
       true,
       BackendCallStatus{},
       {},
       SessionModel::SessionInitiationFailureReason::other().description()},
      {"discovery network error",
       true,
       BackendCallStatus::networkError("offline", 503),
       {},
       SessionModel::SessionInitiationFailureReason::networkError("offline", 503).description()},
      {"start with an unreadable answer",
       false,
       BackendCallStatus::failedToMapJsonToObject("no id"),
       {},
       "Failed to process response from server: no id"},
      {"start with no dictionary",
       false,
       BackendCallStatus::of(CallKind::failedToDeserializeResponseIntoDictionary),
       {},
       "Failed to process response from server."},
      {"start network error", false, BackendCallStatus::networkError("Unknown", 500), "The network is down",
       "The network is down"},
      {"start success without data", false, BackendCallStatus{}, {}, "Failed to start support session."},
      {"start outcome outside the table",
       false,
       BackendCallStatus::of(CallKind::invalidApiKey),
       {},
       "Failed to start support session."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controller->dispatchEventSync(X{X::Reset{}});
    const auto before = agentPosts().size();
    controller->dispatchEventSync(X{X::InitiateSession{kCode}});
    settle();
    if (c.discovery) {
      ASSERT_TRUE(backend->answerInitiateSupport(std::nullopt, c.status));
    } else {
      ASSERT_TRUE(backend->answerInitiateSupport(SessionInitiationData{}, BackendCallStatus{}));
      controller->dispatchEventSync(X{X::StartSession{kCode, std::nullopt}});
      settle();
      ASSERT_TRUE(backend->answerStartSupportMeeting(std::nullopt, c.status, c.errorText));
    }
    ASSERT_TRUE(test::eventually([&] { return agentPosts().size() == before + 1; }));
    EXPECT_EQ(agentPosts().back().second,
              (InterProcessPayload{{"status", std::int64_t{500}}, {"reason", c.reason}}));
    if (!c.discovery) {
      EXPECT_EQ(model().state, State::failedToJoinMeeting(c.reason));
      EXPECT_EQ(model().sessionID, kCode) << "the identifier was set before the request";
    }
  }
}

TEST_F(SessionEffectsTest, StreamingStartsPausedOnTheStoredScreenAfterARestartInAPausedSession) {
  storage->setSessionValue(kCode, SessionStorageKey::selectedStreamingScreen, uint32_t{2});
  storage->setSessionValue(kCode, SessionStorageKey::clientPausedSession, true);
  joinSession();
  ASSERT_TRUE(sentArrives("Streaming.start(false)"));
  const auto sent = dispatcher->sent();
  const auto screen = std::find(sent.begin(), sent.end(), "Streaming.screenSelected(2)");
  const auto start = std::find(sent.begin(), sent.end(), "Streaming.start(false)");
  EXPECT_LT(screen, start);

  dispatcher->clear();
  models->streaming->set(StreamingModel{.state = {.kind = StreamingModel::StreamingState::Kind::active}});
  ASSERT_TRUE(test::eventually([&] { return model().state == State::paused(); }));
  EXPECT_TRUE(wasSent("Streaming.pauseStreaming"));
  EXPECT_TRUE(wasSent("RemoteControl.pause"));
}

TEST_F(SessionEffectsTest, RetryPromptDropsTheCurtainAndANoEndsTheSession) {
  models->remoteControl->set(RemoteControlModel{.privacyCurtainOn = true});
  controller->dispatchEventSync(X{X::ShowRetrySession{}});
  settle();
  EXPECT_EQ(dispatcher->sent(),
            (std::vector<std::string>{"RemoteControlUser.stopPrivacyCurtain", "Notifications.confirmYesNo"}));
  auto question = std::get<NotificationsExternalEvent::ConfirmYesNo>(dispatcher->questions().back().value);
  EXPECT_TRUE(question.defaultYes);
  question.callback(true);
  EXPECT_FALSE(wasSent("Session.endSession"));
  question.callback(false);
  EXPECT_TRUE(wasSent("Session.endSession"));

  controller->dispatchEventSync(X{X::DismissRetrySession{}});
  settle();
  const auto cancel =
      std::get<NotificationsExternalEvent::CancelPendingNotification>(dispatcher->questions().back().value);
  EXPECT_EQ(cancel.matchingMessage, question.message);
}

TEST_F(SessionEffectsTest, BrandingIsHandedOnWithTheLastColourOfEachName) {
  // A second controller whose branding seam the test watches.
  std::vector<BrandingTheme> applied;
  std::mutex lock;
  controller->stop();
  controller = makeController<SessionController>(SessionController::Options{
      .services = registry,
      .backend = backend,
      .eventDispatch = dispatcher,
      .applyBranding =
          [&](const BrandingTheme& theme) {
            std::lock_guard guard(lock);
            applied.push_back(theme);
          },
      .scheduler = scheduler,
  });
  controller->start();
  SupportConfig config;
  config.branding = SupportConfig::Branding{
      "Acme", SupportConfig::BrandingData{std::vector<uint8_t>{1, 2, 3},
                                          {{"brand", "#111111"}, {"accent", ""}, {"brand", "#222222"}}}};
  test::LogCapture capture;
  controller->dispatchEventSync(F{F::DidInitiateSession{{config, {}}}});
  settle();
  EXPECT_TRUE(capture.waitFor(SessionController::kComponent,
                              "Changing branding colors: #222222, #??????, logo bytes: 3"));
  std::lock_guard guard(lock);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].brandColorHex, "#222222");
  EXPECT_EQ(applied[0].accentColorHex, std::nullopt);
  EXPECT_EQ(applied[0].appName, "Acme");
}

// ---- permissions and viewers

class SessionPermissionEffectsTest : public SessionEffectsTest {
 protected:
  void SetUp() override {
    SessionEffectsTest::SetUp();
    controller->dispatchEventSync(F{F::DidUpdateSessionID{"S-1"}});
    addViewer(alex);
  }

  // Answers the oldest unanswered emit of that kind on that channel.
  void acknowledge(const std::string& event, const std::string& channel, const Json& answer) {
    ASSERT_TRUE(emitArrives(event, channel, answered_[event + channel] + 1));
    auto emitted = emits(event, channel)[answered_[event + channel]++];
    emitted.completion(answer);
  }

  static Json success(bool value) { return Json::array({Json{{"success", value}}}); }

  const Viewer alex{"Alex", "v-1", 0, std::string("sig-alex")};
  const PermissionRequest remote{"v-1", "Alex", P::remotecontrol, {}};
  std::map<std::string, std::size_t> answered_;
};

TEST_F(SessionPermissionEffectsTest, AGrantedRequestRevokesFirstGrantsAndStartsRemoteControlOnce) {
  controller->dispatchEventSync(X{X::ShowPermissionRequest{remote}});
  settle();
  ASSERT_EQ(dispatcher->questions().size(), 1u);
  const auto question =
      std::get<NotificationsExternalEvent::RequestPermission>(dispatcher->questions()[0].value);
  EXPECT_EQ(question.requestor, "Alex");
  EXPECT_EQ(question.message, "Alex requests permission for Remote Control");
  EXPECT_EQ(question.permissionType, NotificationPermissionRequestType::remoteControl);

  question.callback(true, true);
  acknowledge("command", "permission_grants", Json::array({Json::object()}));
  ASSERT_TRUE(emitArrives("command", "permission_grants", 2));
  const auto commands = emits("command", "permission_grants");
  EXPECT_EQ(commands[0].items[1], "revokeAll");
  EXPECT_EQ(commands[1].items[1], "grant");
  EXPECT_EQ(commands[1].items[2], (Json{{"cid", "v-1"}, {"operation", "remote-control"}}));
  acknowledge("command", "permission_grants", success(true));
  settle();
  EXPECT_EQ(model().approvedPermissionRequests, std::vector<PermissionRequest>{remote});
  EXPECT_TRUE(model().pendingPermissionRequests.empty());
  EXPECT_EQ(storage->sessionValue<bool>("S-1", SessionStorageKey::alwaysAllowRemoteControl), true);
  // The grant's own start and the reducer's second one: remote control starts once.
  auto sent = dispatcher->sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "RemoteControl.start"), 1);

  // Later requests in the session are approved without asking, the laser pointer too.
  controller->dispatchEventSync(X{X::ShowPermissionRequest{{"v-1", "Alex", P::laserpointer, {}}}});
  settle();
  EXPECT_EQ(dispatcher->questions().size(), 1u);
  ASSERT_TRUE(emitArrives("command", "permission_grants", 3));
}

// A grant published on "permission_grants" that the user never gave used to start remote control; now the
// service's word is checked against the user's approvals, which are the connection's the user approved and
// outlive a relaunch.
TEST_F(SessionPermissionEffectsTest, AGrantTheUserNeverGaveStartsNothing) {
  test::LogCapture capture;
  controller->didApprovePermissionRequest(remote);
  settle();
  EXPECT_TRUE(model().approvedPermissionRequests.empty());
  EXPECT_FALSE(wasSent("RemoteControl.start"));
  EXPECT_TRUE(
      capture.waitFor(SessionController::kComponent,
                      "Refused a grant of remote-control to connection v-1: the user did not approve it"));
  // Nor does one in a fetch answer.
  controller->dispatchEventSync(F{F::DidRequestAddViewer{alex}});
  ASSERT_TRUE(emitArrives("fetch", "permission_grants"));
  emits("fetch", "permission_grants")[0].completion(
      Json::parse(R"([{"v-1": {"value": {"remote-control": 1}}}])"));
  settle();
  settle();
  EXPECT_TRUE(model().approvedPermissionRequests.empty());
  EXPECT_FALSE(wasSent("RemoteControl.start"));

  // The user approves once (without always-allow): that connection's grants now pass. Another connection
  // does not, whether it repeats the technician's name and signature (a reconnection and an impostor look
  // the same), gives the name alone, or gives no connection at all.
  controller->dispatchEventSync(U{U::ApprovePermissionRequest{remote, false}});
  settle();
  controller->didApprovePermissionRequest(remote);
  const Viewer repeated{"Alex", "v-9", 0, std::string("sig-alex")};
  const Viewer sameName{"Alex", "v-5", 0, std::nullopt};
  controller->dispatchEventSync(F{F::DidRequestUpdateViewers{{alex, repeated, sameName}}});
  controller->didApprovePermissionRequest({"v-9", "Alex", P::remotecontrol, {}});
  controller->didApprovePermissionRequest({"v-5", "Alex", P::remotecontrol, {}});
  controller->didApprovePermissionRequest({"", "Alex", P::remotecontrol, {}});
  controller->didApprovePermissionRequest({"v-9", "Alex", P::privacycurtain, {}});
  settle();
  std::set<std::string> holders;
  for (const auto& request : model().approvedPermissionRequests)
    holders.insert(request.id + " " + std::string(rawValue(request.privilege)));
  EXPECT_EQ(holders, (std::set<std::string>{"v-1 remote-control"}));

  // After a relaunch (a reboot) the stored approval still lets the same connection's grant in, and only
  // that one.
  controller->stop();
  controller = makeController<SessionController>(SessionController::Options{
      .services = registry,
      .backend = backend,
      .eventDispatch = dispatcher,
      .displayWake = awake,
      .rebootUtils = std::make_shared<RebootOSUtilsPKG>(plistFolder),
      .applyBranding = {},
      .scheduler = scheduler,
  });
  controller->start();
  controller->dispatchEventSync(F{F::DidUpdateSessionID{"S-1"}});
  controller->dispatchEventSync(F{F::DidRequestUpdateViewers{{alex, repeated}}});
  controller->didApprovePermissionRequest({"v-9", "Alex", P::remotecontrol, {}});
  controller->didApprovePermissionRequest(remote);
  settle();
  EXPECT_EQ(model().approvedPermissionRequests, std::vector<PermissionRequest>{remote});
}

// An approval of a request that carries no connection is not stored: nothing could find it again but another
// request without a connection.
TEST_F(SessionPermissionEffectsTest, AnApprovalWithoutAConnectionIsNotStored) {
  const PermissionRequest anonymous{"", "Alex", P::remotecontrol, {}};
  controller->dispatchEventSync(X{X::ShowPermissionRequest{anonymous}});
  controller->dispatchEventSync(U{U::ApprovePermissionRequest{anonymous, false}});
  settle();
  EXPECT_EQ(storage->sessionValue<std::vector<std::string>>("S-1", SessionStorageKey::approvedPrivileges)
                .value_or(std::vector<std::string>{}),
            std::vector<std::string>{});
}

TEST_F(SessionPermissionEffectsTest, AnUnacknowledgedGrantDropsTheRequest) {
  controller->dispatchEventSync(X{X::ShowPermissionRequest{remote}});
  controller->dispatchEventSync(U{U::ApprovePermissionRequest{remote, false}});
  acknowledge("command", "permission_grants", Json::array({"NO ACK"}));
  acknowledge("command", "permission_grants", Json::array({"NO ACK"}));
  settle();
  EXPECT_TRUE(model().pendingPermissionRequests.empty());
  EXPECT_TRUE(model().approvedPermissionRequests.empty());
  EXPECT_FALSE(wasSent("RemoteControl.start"));
}

TEST_F(SessionPermissionEffectsTest, RejectingStopsARunningLaserPointerAndRevokingStopsRemoteControl) {
  const PermissionRequest pointer{"v-1", "Alex", P::laserpointer, {}};
  models->laserPointer->set(LaserPointerModel{.started = true});
  controller->dispatchEventSync(X{X::ShowPermissionRequest{pointer}});
  controller->dispatchEventSync(U{U::RejectPermissionRequest{pointer}});
  acknowledge("command", "permission_grants", success(true));
  settle();
  EXPECT_EQ(emits("command", "permission_grants")[0].items[1], "deny");
  EXPECT_TRUE(model().pendingPermissionRequests.empty());
  EXPECT_TRUE(sentArrives("LaserPointer.stop"));

  test::LogCapture capture;
  controller->dispatchEventSync(U{U::StopRemoteControl{}});
  acknowledge("command", "permission_grants", Json::array({"NO ACK"}));
  EXPECT_TRUE(capture.waitFor(SessionController::kComponent,
                              "Server did not acknowledge when revoking permissions for RC"));
  EXPECT_TRUE(sentArrives("RemoteControl.stop")) << "stopped locally all the same";
}

// A joining connection is never given an earlier connection's grants: its name and signature are the
// technician's own word (another can repeat them), so it asks again.
TEST_F(SessionPermissionEffectsTest, GrantsNeverCarryOverToANewConnection) {
  struct Case {
    const char* name;
    std::optional<std::string> joiningSig;
    std::string joiningName;
  };
  const std::vector<Case> cases = {
      {"same name, same signature", std::string("sig-alex"), "Alex"},
      {"same name, another signature", std::string("sig-other"), "Alex"},
      {"same name, no signature", std::nullopt, "Alex"},
      {"same name, empty signature", std::string(""), "Alex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    socket->clearEmitted();
    answered_.clear();
    const Viewer joining{c.joiningName, "v-9", 0, c.joiningSig};
    // The old connection left (archived) and a new one joins.
    controller->dispatchEventSync(F{F::DidRequestUpdateViewers{{joining}}});
    controller->dispatchEventSync(F{F::DidRequestAddViewer{joining}});
    ASSERT_TRUE(emitArrives("fetch", "permission_grants"));
    auto fetch = emits("fetch", "permission_grants")[0];
    fetch.completion(Json::parse(R"([{"v-1": {"value": {"remote-control": 1}}}])"));
    settle();
    EXPECT_TRUE(emits("command", "permission_grants").empty());
  }
}

TEST_F(SessionPermissionEffectsTest, AHolderWhoLeavesStopsRemoteControlAndLosesTheGrant) {
  controller->dispatchEventSync(F{F::DidApprovePermissionRequest{remote}});
  models->remoteControl->set(RemoteControlModel{.state = RemoteControlModel::RemoteControlState::started});
  controller->dispatchEventSync(F{F::DidRequestRemoveViewer{"v-1"}});
  ASSERT_TRUE(sentArrives("RemoteControl.stop"));
  ASSERT_TRUE(test::eventually([&] { return model().approvedPermissionRequests.empty(); }));

  // Back again, nothing granted any more: nothing starts.
  dispatcher->clear();
  models->remoteControl->set(RemoteControlModel{.state = RemoteControlModel::RemoteControlState::stopped});
  controller->dispatchEventSync(F{F::DidRequestUpdateViewers{{alex}}});
  settle();
  EXPECT_FALSE(wasSent("RemoteControl.start"));
}

TEST_F(SessionPermissionEffectsTest, AWithdrawnRequestLeavesOnlyWhenItsPrivilegeMatches) {
  controller->dispatchEventSync(X{X::ShowPermissionRequest{remote}});
  settle();
  dispatcher->clear();
  controller->dispatchEventSync(X{X::PermissionRequestRemoved{"v-1", P::laserpointer}});
  settle();
  EXPECT_EQ(model().pendingPermissionRequests.size(), 1u);
  EXPECT_TRUE(dispatcher->sent().empty());

  controller->dispatchEventSync(X{X::PermissionRequestRemoved{"v-1", std::nullopt}});
  settle();
  EXPECT_TRUE(model().pendingPermissionRequests.empty());
  EXPECT_EQ(dispatcher->sent(), std::vector<std::string>{"Notifications.cancelAllRequests"});
}

TEST_F(SessionPermissionEffectsTest, ARevokedGrantStopsRemoteControlOnlyWhenNobodyElseHoldsIt) {
  const Viewer sam{"Sam", "v-2", 0, std::nullopt};
  controller->dispatchEventSync(F{F::DidRequestAddViewer{sam}});
  controller->dispatchEventSync(F{F::DidApprovePermissionRequest{remote}});
  controller->dispatchEventSync(F{F::DidApprovePermissionRequest{{"v-2", "Sam", P::remotecontrol, {}}}});
  settle();
  dispatcher->clear();
  controller->dispatchEventSync(X{X::ApprovedRequestRemoved{"v-1"}});
  settle();
  EXPECT_EQ(model().approvedPermissionRequests.size(), 1u);
  EXPECT_FALSE(wasSent("RemoteControl.stop"));

  controller->dispatchEventSync(X{X::ApprovedRequestRemoved{"v-2"}});
  settle();
  EXPECT_TRUE(model().approvedPermissionRequests.empty());
  EXPECT_TRUE(wasSent("RemoteControl.stop"));
}

// ---- pause, resume, end

TEST_F(SessionEffectsTest, PauseWaitsForTheSharedStateAndAResumeReplacesTheWait) {
  joinSession();
  controller->dispatchEventSync(U{U::PauseSession{}});
  ASSERT_TRUE(emitArrives("request-set", "state"));
  auto pause = emits("request-set", "state")[0];
  EXPECT_EQ(pause.items[1][0], (Json{{"room", "open"}, {"stream", "paused"}, {"broadcast", "paused"}}));
  pause.completion(Json::array({Json::object()}));
  settle();
  EXPECT_EQ(model().state, State::pausing()) << "nothing happens before the shared state says so";
  EXPECT_FALSE(wasSent("Streaming.pauseStreaming"));

  models->state->set(StateModel{.streamPaused = true});
  ASSERT_TRUE(test::eventually([&] { return model().state == State::paused(); }));
  EXPECT_TRUE(sentArrives("RemoteControl.pause"));
  EXPECT_TRUE(wasSent("Streaming.pauseStreaming"));
  EXPECT_EQ(storage->sessionValue<bool>(kCode, SessionStorageKey::clientPausedSession), true);

  controller->dispatchEventSync(U{U::ResumeSession{}});
  ASSERT_TRUE(emitArrives("request-set", "state", 2));
  auto resume = emits("request-set", "state")[1];
  EXPECT_EQ(resume.items[1][0], (Json{{"room", "open"}, {"stream", "broadcasting"}, {"broadcast", "live"}}));
  resume.completion(Json::array({Json::object()}));
  models->state->set(StateModel{.streamPaused = false});
  ASSERT_TRUE(test::eventually([&] { return model().state == State::started(); }));
  EXPECT_TRUE(sentArrives("RemoteControl.resume"));
  EXPECT_EQ(storage->sessionValue<bool>(kCode, SessionStorageKey::clientPausedSession), false);

  // The pause wait is over: the server pausing on its own no longer pauses here.
  dispatcher->clear();
  models->state->set(StateModel{.streamPaused = true});
  settle();
  EXPECT_EQ(model().state, State::started());
  EXPECT_FALSE(wasSent("Streaming.pauseStreaming"));
}

TEST_F(SessionEffectsTest, AnUnacknowledgedPauseStaysPausing) {
  joinSession();
  test::LogCapture capture;
  controller->dispatchEventSync(U{U::PauseSession{}});
  ASSERT_TRUE(emitArrives("request-set", "state"));
  emits("request-set", "state")[0].completion(Json::array({"NO ACK"}));
  EXPECT_TRUE(capture.waitFor(SessionController::kComponent,
                              "Server did not send acknowledge callback when pausing stream"));
  models->state->set(StateModel{.streamPaused = true});
  settle();
  EXPECT_EQ(model().state, State::pausing());
}

TEST_F(SessionEffectsTest, EndingStopsStreamingAndRecordingBeforeTheMeetingAndTheTransport) {
  joinSession();
  models->enhancedLogging->set(
      EnhancedLoggingModel{.state = EnhancedLoggingModel::EnhancedLoggingState::started});
  dispatcher->clear();
  controller->dispatchEventSync(U{U::EndSession{}});
  settle();
  EXPECT_EQ(dispatcher->sent(),
            (std::vector<std::string>{"Streaming.stopStreaming", "EnhancedLogging.stop"}));
  EXPECT_TRUE(awake->held().empty());

  models->enhancedLogging->set(
      EnhancedLoggingModel{.state = EnhancedLoggingModel::EnhancedLoggingState::paused});
  settle();
  EXPECT_TRUE(emits("command", "host_commands").empty()) << "recording has not stopped yet";

  models->enhancedLogging->set(
      EnhancedLoggingModel{.state = EnhancedLoggingModel::EnhancedLoggingState::stopped});
  ASSERT_TRUE(emitArrives("command", "host_commands"));
  auto end = emits("command", "host_commands")[0];
  EXPECT_EQ(end.items[1], "endMeeting");
  EXPECT_FALSE(wasSent("Transport.stop")) << "the server hears of the end first";
  end.completion(Json::array({"NO ACK"}));
  EXPECT_TRUE(sentArrives("Transport.stop"));
  // The time limit was cancelled with the wait.
  scheduler->advance(SessionController::kRecorderStopTimeout);
  const auto sent = dispatcher->sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Transport.stop"), 1);
}

TEST_F(SessionEffectsTest, LeavingNeverEndsTheMeetingAndGivesUpWaitingAfterTenSeconds) {
  joinSession();
  models->enhancedLogging->set(
      EnhancedLoggingModel{.state = EnhancedLoggingModel::EnhancedLoggingState::started});
  test::LogCapture capture;
  controller->dispatchEventSync(X{X::LeaveSession{}});
  settle();
  scheduler->advance(SessionController::kRecorderStopTimeout - 1ms);
  EXPECT_FALSE(wasSent("Transport.stop"));
  scheduler->advance(1ms);
  EXPECT_TRUE(sentArrives("Transport.stop"));
  EXPECT_TRUE(
      capture.waitForContaining(SessionController::kComponent, "did not report that recording stopped"));
  EXPECT_TRUE(emits("command", "host_commands").empty());
  // A late report changes nothing.
  models->enhancedLogging->set(
      EnhancedLoggingModel{.state = EnhancedLoggingModel::EnhancedLoggingState::stopped});
  settle();
  const auto sent = dispatcher->sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Transport.stop"), 1);
}

TEST_F(SessionEffectsTest, TheLocalEndWithdrawsPendingQuestionsBeforeTheSessionEnds) {
  controller->dispatchEventSync(F{F::DidUpdateSessionID{"S-1"}});
  controller->dispatchEventSync(X{X::ShowPermissionRequest{{"v-1", "Alex", P::remotecontrol, {}}}});
  controller->dispatchEventSync(X{X::ShowPermissionRequest{{"v-2", "Sam", P::laserpointer, {}}}});
  settle();
  dispatcher->clear();
  controller->dispatchEventSync(F{F::DidStopStreaming{}});
  ASSERT_TRUE(test::eventually([&] { return model().state == State::disconnected(); }));
  EXPECT_TRUE(model().pendingPermissionRequests.empty());
  EXPECT_EQ(dispatcher->sent(),
            (std::vector<std::string>{"Notifications.cancelAllRequests", "Notifications.cancelAllRequests",
                                      "FileTransfer.endAndCancel"}));
}

TEST_F(SessionEffectsTest, TheDisplayHoldIsTakenOnceAndReleasedOnce) {
  controller->dispatchEventSync(X{X::StartSession{kCode, std::nullopt}});
  controller->dispatchEventSync(X{X::StartSession{kCode, std::nullopt}});
  settle();
  EXPECT_EQ(awake->held().size(), 1u);
  controller->dispatchEventSync(X{X::EndSession{}});
  settle();
  EXPECT_TRUE(awake->held().empty());
  controller->dispatchEventSync(X{X::Reset{}});
  settle();
  EXPECT_TRUE(awake->held().empty());
}

}  // namespace
}  // namespace orvanta
