#include "client/control/session/session_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "client/framework/models/grant_consent.h"
#include "client/framework/models/session_storage_key.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/logging/logging.h"
#include "client/transport/channels/permission_grants_channel.h"
#include "client/transport/channels/permission_requests_channel.h"
#include "client/transport/channels/privacy_curtain_channel.h"
#include "client/transport/channels/viewers_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/the_communication_service.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using U = SessionUserEvent;
using X = SessionExternalEvent;
using F = SessionEffectsFeedbackEvent;
using State = SessionModel::SessionState;
using StreamingKind = StreamingModel::StreamingState::Kind;

constexpr std::string_view kStoreWarning = "Unable to store status messages in session storage.";

// The registry the session loop reads: the real channels over a fake socket, the real storage (in this test
// process's private support folder), and a data-model service whose streaming model the test sets.
class SessionControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    const std::string suffix = std::to_string(counter.fetch_add(1));
    storage = std::make_shared<TheStorageService>("app-" + suffix + ".json", "session-" + suffix + ".json");
    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(socket));
    };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication);
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    factories.slot<StorageService>() = [this] { return ServiceEntry<StorageService>::of(storage); };
    registry = TheServices::create(factories);
    controller = makeController<SessionController>(SessionController::Options{.services = registry});
    controller->start();
  }

  void TearDown() override {
    controller->stop();
    registry->dispose();
  }

  SessionModel model() const { return controller->model(); }

  // Sets the session's identifier (and nothing else) through the loop.
  void identify(const std::string& sessionID) {
    controller->dispatchEventSync(F{F::DidUpdateSessionID{sessionID}});
  }

  // Discovery found a session with this configuration: the loop stores it and reloads the stored lines.
  void initiate(SupportConfig config) {
    controller->dispatchEventSync(F{F::DidInitiateSession{{std::move(config), SessionConnectionInfo{}}}});
  }

  std::optional<std::vector<std::string>> stored(const std::string& sessionID) {
    return storage->sessionValue<std::vector<std::string>>(sessionID, SessionStorageKey::statusMessages);
  }

  bool statusLinesArrive(std::size_t count) {
    return test::eventually([&] { return model().statusMessages.size() >= count; });
  }

  std::shared_ptr<FakeSocketService> socket = std::make_shared<FakeSocketService>();
  std::shared_ptr<TheCommunicationService> communication = std::make_shared<TheCommunicationService>();
  std::shared_ptr<test::FakeDataModelService> models = std::make_shared<test::FakeDataModelService>();
  std::shared_ptr<TheStorageService> storage;
  std::shared_ptr<TheServices> registry;
  std::shared_ptr<SessionController> controller;
};

TEST_F(SessionControllerTest, StartMakesTheControllerTheDelegateOfTheFourChannels) {
  EXPECT_EQ(communication->channel<ViewersChannel>()->delegate().get(),
            static_cast<ViewersChannelDelegate*>(controller.get()));
  EXPECT_EQ(communication->channel<PermissionGrantsChannel>()->delegate().get(),
            static_cast<PermissionGrantsChannelDelegate*>(controller.get()));
  EXPECT_EQ(communication->channel<PermissionRequestsChannel>()->delegate().get(),
            static_cast<PermissionRequestDelegate*>(controller.get()));
  EXPECT_EQ(communication->channel<PrivacyCurtainChannel>()->permissionsDelegate().get(),
            static_cast<PermissionRequestDelegate*>(controller.get()));
  // The curtain channel's own delegate is the remote-control loop's, not ours.
  EXPECT_EQ(communication->channel<PrivacyCurtainChannel>()->delegate(), nullptr);
}

TEST_F(SessionControllerTest, StatusEntriesBecomeTimedStatusLinesAndOtherLevelsDoNot) {
  auto& logger = Logging::shared().logger();
  logger.info("Streaming Controller", "an info line");
  logger.warning("Streaming Controller", "a warning line");
  logger.status("Streaming Controller", "Screen sharing started");
  ASSERT_TRUE(statusLinesArrive(1));
  // The brief log line that the loop's own reportStatus effect writes comes back the same way.
  controller->dispatchEventSync(X{X::ReportStatus{BrieflogEvent::agentJoins("Alex")}});
  ASSERT_TRUE(statusLinesArrive(2));

  const auto lines = model().statusMessages;
  ASSERT_EQ(lines.size(), 2u) << "only status entries become lines";
  const std::regex timed(R"(\d{2}:\d{2}:\d{2}\.\d{3} (.*))");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[0], match, timed)) << lines[0];
  EXPECT_EQ(match[1], "Screen sharing started");
  ASSERT_TRUE(std::regex_match(lines[1], match, timed)) << lines[1];
  EXPECT_EQ(match[1], BrieflogEvent::agentJoins("Alex").localizedMessage());
}

TEST_F(SessionControllerTest, AStreamThatStaysActiveStartsTheSessionOnce) {
  models->streaming->set(StreamingKind::active);
  ASSERT_TRUE(test::eventually([&] { return model().state == State::started(); }));

  // The user pauses; further publications of the same active state must not start the session again.
  controller->dispatchEventSync(U{U::PauseSession{}});
  models->streaming->set(StreamingKind::active);
  models->streaming->set(StreamingKind::active);
  // A distinct state afterwards proves the duplicates went through the observer before it.
  models->streaming->set(StreamingKind::paused);
  controller->dispatchEventSync(F{F::DidUpdateSessionID{"after"}});
  EXPECT_EQ(model().state.description(), State::pausing().description());

  // The stream's end ends the session locally right after.
  models->streaming->set(StreamingKind::stopped);
  EXPECT_TRUE(test::eventually([&] { return model().state == State::disconnected(); }));
}

TEST_F(SessionControllerTest, StreamStatesTheSessionDoesNotFollowLeaveADebugLine) {
  constexpr std::string_view kPrefix = "Unhandled state in streamingObserver.streamingModel.state: ";
  struct Case {
    StreamingModel::StreamingState state;
    std::string line;  // empty: no line
  };
  const std::vector<Case> cases = {
      {{StreamingKind::starting, ""}, ""},
      {{StreamingKind::paused, ""}, "paused"},
      {{StreamingKind::resuming, ""}, "resuming"},
      {{StreamingKind::pausing, ""}, "pausing"},
      {{StreamingKind::failed, "capture lost"}, "failed(capture lost)"},
      // Another reason is another state: it is told again.
      {{StreamingKind::failed, "no display"}, "failed(no display)"},
      {{StreamingKind::stopping, ""}, ""},
  };
  for (const auto& c : cases) {
    test::LogCapture capture;
    models->streaming->set(c.state);
    // The observer runs on the publishing thread, and the logger hands entries on in order: once a line
    // logged after the publication has arrived, the observer's line has too.
    Logging::shared().logger().info("Probe", "after the publication");
    ASSERT_TRUE(capture.waitFor("Probe", "after the publication"));
    std::vector<std::string> lines;
    for (const auto& entry : capture.entries()) {
      if (entry.component == SessionController::kComponent && entry.message.starts_with(kPrefix)) {
        EXPECT_EQ(entry.verbosity, LoggerVerbosity::debug) << entry.message;
        lines.push_back(entry.message.substr(kPrefix.size()));
      }
    }
    if (c.line.empty())
      EXPECT_EQ(lines, std::vector<std::string>{}) << StreamingModel::caseName(c.state.kind);
    else
      EXPECT_EQ(lines, std::vector<std::string>{c.line});
  }
}

TEST_F(SessionControllerTest, StopStoresTheStatusLinesUnderTheSessionID) {
  identify("S-1");
  controller->dispatchEventSync(F{F::DidReceiveStatusMessage{"10:00:00.000 one"}});
  controller->dispatchEventSync(F{F::DidReceiveStatusMessage{"10:00:01.000 two"}});
  // The effect of each line stored it already; clear it to see that stop stores on its own.
  storage->removeSessionValue("S-1", SessionStorageKey::statusMessages);
  ASSERT_EQ(stored("S-1"), std::nullopt);

  controller->stop();
  EXPECT_EQ(stored("S-1"), (std::vector<std::string>{"10:00:00.000 one", "10:00:01.000 two"}));
}

TEST_F(SessionControllerTest, StopWithoutSessionIDWarnsAndStoresNothing) {
  controller->dispatchEventSync(F{F::DidReceiveStatusMessage{"10:00:00.000 one"}});
  test::LogCapture capture;
  controller->stop();
  EXPECT_TRUE(capture.waitFor(SessionController::kComponent, kStoreWarning));
  EXPECT_EQ(stored(""), std::nullopt);
}

TEST_F(SessionControllerTest, StopWithoutStatusLinesDoesNothing) {
  identify("S-2");
  storage->setSessionValue("S-2", SessionStorageKey::statusMessages, std::vector<std::string>{"earlier"});
  test::LogCapture capture;
  controller->stop();
  Logging::shared().logger().waitForDeliveries();
  for (const auto& entry : capture.entries())
    EXPECT_NE(entry.message, kStoreWarning);
  EXPECT_EQ(stored("S-2"), std::vector<std::string>{"earlier"}) << "an earlier stored list stays";
}

TEST_F(SessionControllerTest, LoadingTwiceAppendsTheStoredLinesTwice) {
  storage->setSessionValue("S-3", SessionStorageKey::statusMessages, std::vector<std::string>{"a", "b"});
  SupportConfig config;
  config.id = "S-3";
  initiate(config);
  ASSERT_TRUE(statusLinesArrive(2));
  initiate(config);
  ASSERT_TRUE(statusLinesArrive(4));
  controller->dispatchEventSync(F{F::DidUpdateSessionID{"S-3"}});
  EXPECT_EQ(model().statusMessages, (std::vector<std::string>{"a", "b", "a", "b"}));
}

// The user can still answer a request, pause or end after the end of the session dropped the channels (a
// dialog left open): the answers are let go with a debug line and the program goes on.
TEST_F(SessionControllerTest, TheUsersAnswersAfterTheChannelsWereDroppedAreLetGo) {
  test::LogCapture log;
  const PermissionRequest remote{"conn-1", "Alex", PermissionPrivilege::remotecontrol, {}};
  const PermissionRequest curtain{"conn-1", "Alex", PermissionPrivilege::privacycurtain, {}};
  communication->dispose();
  controller->dispatchEventSync(U{U::ApprovePermissionRequest{remote}});
  controller->dispatchEventSync(U{U::RejectPermissionRequest{remote}});
  controller->dispatchEventSync(U{U::ApprovePermissionRequest{curtain}});
  controller->dispatchEventSync(U{U::PauseSession{}});
  const std::vector<std::string> expected{
      "PermissionGrantsChannel is gone: the session has ended",
      "PermissionGrantsChannel is gone: the session has ended",
      "PrivacyCurtainChannel is gone: the session has ended",
      "StateChannel is gone: the session has ended",
  };
  const auto gone = [&] {
    std::vector<std::string> lines;
    for (const auto& entry : log.entries())
      if (entry.component == SessionController::kComponent &&
          entry.message.find(" is gone") != std::string::npos)
        lines.push_back(entry.message);
    return lines;
  };
  EXPECT_TRUE(test::eventually([&] { return gone().size() >= expected.size(); }));
  EXPECT_EQ(gone(), expected);
}

TEST_F(SessionControllerTest, WithoutConfigurationARequestIsShownToTheUser) {
  const PermissionRequest request{"conn-1", "Alex", PermissionPrivilege::remotecontrol, {}};
  communication->channel<PermissionRequestsChannel>()->delegate()->handlePermissionRequested(request);
  // The channel's call returns once the loop has taken the request.
  EXPECT_EQ(model().pendingPermissionRequests, std::vector<PermissionRequest>{request});
}

TEST_F(SessionControllerTest, StartWithRemoteControlGrantsRemoteControlAndShowsTheCurtain) {
  SupportConfig config;
  config.settings.startWithRC = true;
  initiate(config);
  const PermissionRequest remote{"conn-1", "Alex", PermissionPrivilege::remotecontrol, {}};
  const PermissionRequest curtain{"conn-1", "Alex", PermissionPrivilege::privacycurtain, {}};
  communication->channel<PermissionRequestsChannel>()->delegate()->handlePermissionRequested(remote);
  communication->channel<PrivacyCurtainChannel>()->permissionsDelegate()->handlePermissionRequested(curtain);

  EXPECT_EQ(model().pendingPermissionRequests, std::vector<PermissionRequest>{curtain});
  // Granting at once goes through the user's approval with "always allow".
  const std::string allowed = BrieflogEvent(BrieflogEvent::Kind::rcAllowedPersistently).localizedMessage();
  EXPECT_TRUE(test::eventually([&] {
    for (const auto& line : model().statusMessages) {
      if (line.ends_with(" " + allowed))
        return true;
    }
    return false;
  }));
}

TEST_F(SessionControllerTest, AutoApproveGrantsEvenTheCurtain) {
  controller->dispatchEventSync(X{X::BypassPermissionsRequests{}});
  const PermissionRequest curtain{"conn-1", "Alex", PermissionPrivilege::privacycurtain, {}};
  communication->channel<PrivacyCurtainChannel>()->permissionsDelegate()->handlePermissionRequested(curtain);
  EXPECT_TRUE(model().pendingPermissionRequests.empty());
  const std::string allowed = BrieflogEvent(BrieflogEvent::Kind::curtainAllowed).localizedMessage();
  ASSERT_TRUE(statusLinesArrive(1));
  EXPECT_TRUE(model().statusMessages.back().ends_with(" " + allowed));
}

TEST_F(SessionControllerTest, ChannelEntriesReachTheLoop) {
  const Viewer alex{"Alex", "v-1", 0, std::nullopt};
  const Viewer sam{"Sam", "v-2", 0, std::nullopt};
  auto viewers = communication->channel<ViewersChannel>()->delegate();
  viewers->didRequestUpdateViewers({alex});
  viewers->didRequestAddViewer(sam);
  viewers->didRequestRemoveViewer("v-1");
  EXPECT_EQ(model().configuration.attendeeList, (std::map<std::string, Viewer>{{"v-2", sam}}));

  const PermissionRequest remote{"v-2", "Sam", PermissionPrivilege::remotecontrol, {}};
  const PermissionRequest pointer{"v-2", "Sam", PermissionPrivilege::laserpointer, {}};
  communication->channel<PermissionRequestsChannel>()->delegate()->handlePermissionRequested(pointer);
  // The service's grant is taken only as the user's: here Sam's remote control was approved earlier.
  identify("S-9");
  storage->setSessionValue("S-9", SessionStorageKey::approvedPrivileges,
                           std::vector<std::string>{approvalRecord(PermissionPrivilege::remotecontrol,
                                                                   *technicianIdentity("v-2"))});
  communication->channel<PermissionGrantsChannel>()->delegate()->didApprovePermissionRequest(remote);
  EXPECT_EQ(model().approvedPermissionRequests, std::vector<PermissionRequest>{remote});
  EXPECT_TRUE(model().pendingPermissionRequests.empty()) << "a grant drops the technician's pending requests";
}

TEST_F(SessionControllerTest, ServerEventsOnTheSocketReachTheLoopThroughTheChannels) {
  using Json = platform::socketio::Json;
  communication->subscribeChannels();
  socket->deliver("pub", Json::parse(R"(["viewers", {"value": {"cid": "v-1", "name": "Ann"}}, "k1"])"));
  socket->deliver("pub",
                  Json::parse(R"(["permission_requests", {"value": "remote-control", "s": "v-1"}, "k2"])"));
  ASSERT_TRUE(test::eventually([&] { return model().configuration.attendeeList.contains("v-1"); }));
  ASSERT_EQ(model().pendingPermissionRequests.size(), 1u)
      << "the request is taken before the handler returns";
  EXPECT_EQ(model().pendingPermissionRequests[0].id, "v-1");
  EXPECT_EQ(model().pendingPermissionRequests[0].privilege, PermissionPrivilege::remotecontrol);

  socket->deliver("removed", Json::parse(R"(["viewers", "v-1"])"));
  EXPECT_TRUE(model().configuration.attendeeList.empty());
  EXPECT_TRUE(model().configuration.archivedAttendeeList.contains("v-1"));
  // Joining and leaving come back as status lines through the brief log.
  const std::string left = BrieflogEvent::agentLeaves("Ann").localizedMessage();
  EXPECT_TRUE(test::eventually([&] {
    const auto lines = model().statusMessages;
    return !lines.empty() && lines.back().ends_with(" " + left);
  }));
}

TEST_F(SessionControllerTest, ChannelEntriesAfterStopAreDropped) {
  controller->stop();
  const PermissionRequest request{"conn-1", "Alex", PermissionPrivilege::remotecontrol, {}};
  controller->handlePermissionRequested(request);
  controller->didRequestRemoveViewer("v-1");
  EXPECT_TRUE(model().pendingPermissionRequests.empty());
}

}  // namespace
}  // namespace orvanta
