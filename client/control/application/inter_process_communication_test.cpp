#include "client/control/application/inter_process_communication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/manual_main_queue.h"
#include "client/control/application/fake_application_models.h"
#include "client/control/application/recording_event_dispatch.h"
#include "client/control/application/switch_to_file_transfer_tab.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "client/framework/registry/the_services.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Name = InterProcessMessageName;
using SS = SessionModel::SessionState;
using CS = ClientModel::ClientState;
using UI = ApplicationModel::UIState;
using Strings = std::vector<std::string>;

const Strings kShow{"SessionExternalEvent.SetMainWindowViewMode(default)", "ApplicationExternalEvent.ShowUI",
                    "NotificationsExternalEvent.BypassUserPrompting(false)",
                    "ClientExternalEvent.RequireConfirmEndSession"};
const Strings kHide{"SessionExternalEvent.SetMainWindowViewMode(default)", "ApplicationExternalEvent.HideUI",
                    "NotificationsExternalEvent.BypassUserPrompting(true)",
                    "ClientExternalEvent.BypassConfirmEndSession", "ClientExternalEvent.BypassAutoClose"};
const Strings kFileTransferFromHidden{"NotificationsExternalEvent.BypassUserPrompting(false)",
                                      "ClientExternalEvent.RequireConfirmEndSession"};

class InterProcessCommunicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    build();
    SwitchToFileTransferTab::publisher().sink([this](const auto&) { ++tabSwitches; }).store(subscriptions);
  }

  void build() {
    ServiceFactories factories;
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    factories.slot<InterProcessCommunicationService>() = [this] {
      return ServiceEntry<InterProcessCommunicationService>::of(ipc);
    };
    registry = TheServices::create(factories);
    handlers = std::make_unique<InterProcessCommunication>(InterProcessCommunication::Options{
        .eventDispatch = dispatch,
        .mainQueue = &mainQueue,
        .showFileTransferWindow = [this] { ++windowsShown; },
    });
    handlers->registerHandlers(registry);
  }

  void TearDown() override {
    subscriptions.clear();
    registry->dispose();
  }

  // Fresh models for one case: each given one is provided, the others are not.
  void useModels(const std::optional<SessionModel>& session,
                 const std::optional<ClientModel>& client,
                 std::optional<UI> ui) {
    models = std::make_shared<test::FakeApplicationModels>();
    if (session)
      models->session->set(*session);
    if (client)
      models->client->set(*client);
    if (ui) {
      ApplicationModel application;
      application.uiState = *ui;
      models->application->set(application);
    }
    registry->dispose();
    build();
  }

  ManualMainQueue mainQueue;
  std::shared_ptr<test::FakeApplicationModels> models = std::make_shared<test::FakeApplicationModels>();
  std::shared_ptr<FakeInterProcessCommunicationService> ipc =
      std::make_shared<FakeInterProcessCommunicationService>();
  std::shared_ptr<test::RecordingEventDispatch> dispatch = std::make_shared<test::RecordingEventDispatch>();
  std::shared_ptr<TheServices> registry;
  std::unique_ptr<InterProcessCommunication> handlers;
  std::atomic<int> windowsShown{0};
  std::atomic<int> tabSwitches{0};
  CancellableSet subscriptions;
};

TEST_F(InterProcessCommunicationTest, EachMessageInEachStateSendsItsEventsInOrder) {
  struct Case {
    std::string name;
    Name message;
    InterProcessPayload payload;
    std::optional<SessionModel> session;
    std::optional<ClientModel> client;
    std::optional<UI> ui;
    Strings expected;
    int tabSwitches = 0;
    int windowsShown = 0;
  };
  const auto running = test::sessionIn(SS::started());
  const auto waiting = test::sessionIn(SS::notStarted(), std::nullopt);
  const auto fileTransferOnly = test::sessionIn(SS::started(), "S-1", SessionWindowViewMode::onlyFileTrasfer);
  const std::vector<Case> cases{
      {"start with a code",
       Name::sessionStartRequest,
       {{"sessionCode", std::string("987654321")}},
       waiting,
       test::clientIn(CS::initial()),
       UI::hidden,
       {"SessionExternalEvent.StartSession(987654321)"}},
      {"start without a code", Name::sessionStartRequest, {}, waiting, std::nullopt, std::nullopt, {}},
      {"start with a number",
       Name::sessionStartRequest,
       {{"sessionCode", std::int64_t{987654321}}},
       waiting,
       std::nullopt,
       std::nullopt,
       {}},
      {"start with an empty code",
       Name::sessionStartRequest,
       {{"sessionCode", std::string()}},
       waiting,
       std::nullopt,
       std::nullopt,
       {}},
      {"end",
       Name::endSessionRequest,
       {},
       running,
       std::nullopt,
       std::nullopt,
       {"SessionExternalEvent.EndSession"}},
      {"show while streaming",
       Name::showUIRequest,
       {},
       running,
       test::clientIn(CS::connected()),
       UI::hidden,
       kShow},
      {"show while consent is asked",
       Name::showUIRequest,
       {},
       waiting,
       test::clientIn(CS::authorizing()),
       UI::hidden,
       kShow},
      {"show while paused",
       Name::showUIRequest,
       {},
       test::sessionIn(SS::paused()),
       std::nullopt,
       std::nullopt,
       kShow},
      {"show while waiting for a code",
       Name::showUIRequest,
       {},
       waiting,
       test::clientIn(CS::prompting()),
       UI::hidden,
       {}},
      {"show after the session ended",
       Name::showUIRequest,
       {},
       test::sessionIn(SS::disconnected()),
       test::clientIn(CS::disconnected()),
       UI::hidden,
       {}},
      {"show without models", Name::showUIRequest, {}, std::nullopt, std::nullopt, std::nullopt, {}},
      {"hide", Name::hideUIRequest, {}, running, test::clientIn(CS::connected()), UI::visibile, kHide},
      {"hide without a session model",
       Name::hideUIRequest,
       {},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       kHide},
      {"hide the file-transfer-only window",
       Name::hideUIRequest,
       {},
       fileTransferOnly,
       test::clientIn(CS::connected()),
       UI::visibile,
       {}},
      {"user closed the window",
       Name::userClosedMainWindow,
       {},
       fileTransferOnly,
       test::clientIn(CS::connected()),
       UI::visibile,
       kHide},
      {"file transfer with a visible UI and no session",
       Name::showFileTransferWindowRequest,
       {},
       waiting,
       test::clientIn(CS::prompting()),
       UI::visibile,
       {},
       1,
       0},
      {"file transfer hidden without a session",
       Name::showFileTransferWindowRequest,
       {},
       waiting,
       test::clientIn(CS::prompting()),
       UI::hidden,
       {},
       0,
       0},
      {"file transfer hidden without an application model",
       Name::showFileTransferWindowRequest,
       {},
       waiting,
       test::clientIn(CS::prompting()),
       std::nullopt,
       {},
       0,
       0},
      {"file transfer hidden during a session",
       Name::showFileTransferWindowRequest,
       {},
       running,
       test::clientIn(CS::connected()),
       UI::hidden,
       kFileTransferFromHidden,
       0,
       1},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    useModels(item.session, item.client, item.ui);
    dispatch->clear();
    tabSwitches = 0;
    windowsShown = 0;
    ASSERT_TRUE(ipc->deliver(item.message, item.payload));
    EXPECT_EQ(dispatch->sent(), item.expected);
    EXPECT_EQ(tabSwitches.load(), item.tabSwitches);
    // The window is shown on the main queue.
    EXPECT_EQ(windowsShown.load(), 0);
    mainQueue.runPending();
    EXPECT_EQ(windowsShown.load(), item.windowsShown);
  }
}

TEST_F(InterProcessCommunicationTest, StartLogsTheCodeMaskedAndIgnoresAMissingCode) {
  test::LogCapture log;
  ASSERT_TRUE(ipc->deliver(Name::sessionStartRequest, {{"sessionCode", std::string("987654321")}}));
  ASSERT_TRUE(ipc->deliver(Name::sessionStartRequest, {{"code", std::string("987654321")}}));
  EXPECT_TRUE(
      log.waitFor(InterProcessCommunication::kComponent, "RPC: received session code from Tarsel: <masked>"));
  EXPECT_TRUE(
      log.waitForContaining(InterProcessCommunication::kComponent, "without a session code; ignored"));
  for (const auto& entry : log.entries())
    EXPECT_EQ(entry.message.find("987654321"), std::string::npos) << entry.message;
}

TEST_F(InterProcessCommunicationTest, IgnoredRequestsSayWhyExceptTheFileTransferOnlyHide) {
  useModels(test::sessionIn(SessionModel::SessionState::notStarted(), std::nullopt,
                            SessionWindowViewMode::onlyFileTrasfer),
            test::clientIn(ClientModel::ClientState::prompting()), UI::hidden);
  test::LogCapture log;
  ASSERT_TRUE(ipc->deliver(Name::hideUIRequest));
  ASSERT_TRUE(ipc->deliver(Name::showUIRequest));
  ASSERT_TRUE(ipc->deliver(Name::showFileTransferWindowRequest));
  EXPECT_TRUE(log.waitFor(InterProcessCommunication::kComponent,
                          "Ignoring showUIRequest — no active client session"));
  EXPECT_TRUE(log.waitFor(InterProcessCommunication::kComponent,
                          "Ignoring showFileTransferWindowRequest — no active client session"));
  int lines = 0;
  for (const auto& entry : log.entries())
    lines += entry.component == InterProcessCommunication::kComponent ? 1 : 0;
  EXPECT_EQ(lines, 2);
  EXPECT_TRUE(dispatch->sent().empty());
}

TEST_F(InterProcessCommunicationTest, EndPostsSessionEndedWithAnEmptyPayload) {
  ASSERT_TRUE(ipc->deliver(Name::endSessionRequest));
  ASSERT_EQ(ipc->posts().size(), 1u);
  EXPECT_EQ(ipc->posts()[0].first, Name::sessionEnded);
  EXPECT_TRUE(ipc->posts()[0].second.empty());
}

InterProcessPayload answer(std::initializer_list<const char*> on, std::string code = "S-1") {
  InterProcessPayload payload{
      {"notstarted", false},        {"streaming", false},     {"paused", false},
      {"initiating", false},        {"awaitsConsent", false}, {"failedtostart", false},
      {"failedtoinititate", false}, {"stopped", false},       {"sessioncode", std::move(code)}};
  for (const char* key : on)
    payload[key] = true;
  return payload;
}

TEST_F(InterProcessCommunicationTest, StateRequestAnswersNineEntriesAfterSessionEndedWhenOver) {
  struct Case {
    std::string name;
    std::optional<SessionModel> session;
    bool ended;
    InterProcessPayload expected;
  };
  const std::vector<Case> cases{
      {"no session model", std::nullopt, false, answer({}, "")},
      {"not started, no identifier", test::sessionIn(SS::notStarted(), std::nullopt), false,
       answer({"notstarted"}, "")},
      {"initiating", test::sessionIn(SS::initiating()), false, answer({"initiating"})},
      {"awaiting consent", test::sessionIn(SS::initiated()), false, answer({"awaitsConsent"})},
      {"joining", test::sessionIn(SS::joiningMeeting()), false, answer({})},
      {"streaming", test::sessionIn(SS::started(), "S-77"), false, answer({"streaming"}, "S-77")},
      {"paused", test::sessionIn(SS::paused()), false, answer({"paused"})},
      {"failed to join", test::sessionIn(SS::failedToJoinMeeting("full")), false, answer({"failedtostart"})},
      {"failed to initiate",
       test::sessionIn(
           SS::failedToInitiate(SessionModel::SessionInitiationFailureReason::networkError("x", 503))),
       false, answer({"failedtoinititate"})},
      {"stopped", test::sessionIn(SS::streamingStopped()), true, answer({"stopped"})},
      {"disconnected", test::sessionIn(SS::disconnected()), true, answer({})},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    ipc = std::make_shared<FakeInterProcessCommunicationService>();
    useModels(item.session, std::nullopt, std::nullopt);
    ASSERT_TRUE(ipc->deliver(Name::sessionStateRequest));
    const auto posts = ipc->posts();
    ASSERT_EQ(posts.size(), item.ended ? 2u : 1u);
    if (item.ended) {
      EXPECT_EQ(posts[0].first, Name::sessionEnded);
      EXPECT_TRUE(posts[0].second.empty());
    }
    EXPECT_EQ(posts.back().first, Name::sessionStateResponse);
    EXPECT_EQ(posts.back().second, item.expected);
    EXPECT_TRUE(dispatch->sent().empty());
  }
}

TEST(HasActiveClientSessionTest, SessionStateFirstThenClientState) {
  using SK = SS::Kind;
  using CK = CS::Kind;
  const std::vector<SK> activeSessions{SK::pausing, SK::resuming, SK::started, SK::paused};
  const std::vector<CK> activeClients{CK::authorizing, CK::validatingDevice, CK::connecting, CK::connected,
                                      CK::confirmEndSession};
  for (int s = static_cast<int>(SK::failedToInitiate); s <= static_cast<int>(SK::disconnected); ++s) {
    const auto kind = static_cast<SK>(s);
    SessionModel session;
    switch (kind) {
      case SK::failedToInitiate:
        session.state = SS::failedToInitiate({});
        break;
      case SK::failedToJoinMeeting:
        session.state = SS::failedToJoinMeeting("x");
        break;
      default:
        // The payload-free states, built through the case list of the model itself.
        for (auto state : {SS::notStarted(), SS::initiating(), SS::initiated(), SS::joiningMeeting(),
                           SS::joinedMeeting(), SS::pausing(), SS::resuming(), SS::started(), SS::paused(),
                           SS::stopping(), SS::leaving(), SS::streamingStopped(), SS::disconnected()})
          if (state.kind() == kind)
            session.state = state;
    }
    ASSERT_EQ(session.state.kind(), kind);
    const bool sessionActive =
        std::find(activeSessions.begin(), activeSessions.end(), kind) != activeSessions.end();
    for (int c = static_cast<int>(CK::initial); c <= static_cast<int>(CK::closed); ++c) {
      const auto clientKind = static_cast<CK>(c);
      if (clientKind == CK::autoclosing || clientKind == CK::sessionEnded)
        continue;
      ClientModel client;
      client.state = CS::of(clientKind);
      const bool clientActive =
          std::find(activeClients.begin(), activeClients.end(), clientKind) != activeClients.end();
      EXPECT_EQ(hasActiveClientSession(session, client), sessionActive || clientActive)
          << session.state.description() << " / " << client.state.description();
      EXPECT_EQ(hasActiveClientSession(std::nullopt, client), clientActive);
    }
    EXPECT_EQ(hasActiveClientSession(session, std::nullopt), sessionActive);
  }
  EXPECT_FALSE(hasActiveClientSession(std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace orvanta
