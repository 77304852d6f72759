#include "client/framework/models/session_model.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "client/framework/observe/data_model_value_type.h"

namespace orvanta {
namespace {

static_assert(DataModelValueType<SessionModel>);

using State = SessionModel::SessionState;
using Reason = SessionModel::SessionInitiationFailureReason;

PermissionRequest request(std::string id, PermissionPrivilege privilege) {
  return {std::move(id), "Tech " + id, privilege, {}};
}

SessionInitiationData initiationData(AutoCloseFileRetentionPolicy retention) {
  SessionInitiationData data;
  data.config.id = "session-1";
  data.config.pin = 123456789;
  data.config.sessionFeatures.autoCloseFileRetention = retention;
  data.connectionInfo = {"https://rs.example", SessionPlatform::remoteSupport, "host-token-xyz", "device-1"};
  return data;
}

TEST(SessionModelTest, InitialValueAndItsTextForm) {
  SessionModel model;
  EXPECT_EQ(model.state, State::notStarted());
  EXPECT_TRUE(model.fileDeletionPolicy);
  EXPECT_EQ(model.configuration.screenshotInterval, 0.075);
  EXPECT_EQ(model.recordingClosing.storageChoice, RecordingStorageChoice::deleteFromAgentStorage);
  EXPECT_EQ(
      model.description(),
      "SessionModel(sessionID: nil, sessionPin: nil, configuration: SessionConfiguration(screenshotInterval: "
      "0.075, attendeeList: [:], archivedAttendeeList: [:], isRecordingOptOutConfirm: false), state: "
      "notStarted, connectionInfo: nil, fileDeletionPolicy: true, permissionsApprovalType: request, "
      "windowViewMode: defaultViewMode, recordingClosing: RecordingClosingState(storageChoice: "
      "deleteFromAgentStorage, downloadCopy: false, shareURL: nil), pendingPermissionRequests: [], "
      "approvedPermissionRequests: [])");
  EXPECT_EQ(model.stateDescription(), "notStarted");
}

TEST(SessionModelTest, TextFormShowsConfigurationAndDataOnlyWhileJoinedAndMasksSecrets) {
  auto model = SessionModel().applyingInitiationData(initiationData(AutoCloseFileRetentionPolicy::keep));
  model.sessionData = SupportData{.hostAuthToken = std::string("stream-token")};
  model = model.addingStatusMessage("10:00:00.000 hello").addingViewer({"Ann", "v1", 0.5, std::nullopt});

  const std::vector<std::pair<State, bool>> cases = {
      {State::joinedMeeting(), true},
      {State::pausing(), true},
      {State::resuming(), true},
      {State::started(), true},
      {State::paused(), true},
      {State::initiated(), false},
      {State::stopping(), false},
      {State::notStarted(), false},
      {State::disconnected(), false},
      {State::failedToInitiate(Reason::sessionEnded()), false},
      {State::failedToJoinMeeting("x"), false},
  };
  for (const auto& [state, joined] : cases) {
    model.state = state;
    auto text = model.description();
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find("sessionConfig: ") != std::string::npos, joined);
    EXPECT_EQ(text.find("sessionData: ") != std::string::npos, joined);
    EXPECT_NE(text.find("sessionID: Optional(\"session-1\")"), std::string::npos);
    EXPECT_NE(text.find("[\"v1\": Viewer(name: \"Ann\", id: \"v1\", latency: 0.5, sig: nil)]"),
              std::string::npos);
    EXPECT_EQ(text.find("123456789"), std::string::npos);
    EXPECT_EQ(text.find("host-token-xyz"), std::string::npos);
    EXPECT_EQ(text.find("stream-token"), std::string::npos);
    EXPECT_EQ(text.find("hello"), std::string::npos);
  }
}

TEST(SessionModelTest, StateTextFormsAndEquality) {
  EXPECT_EQ(State::failedToInitiate(Reason::networkError("timed out", 504)).description(),
            "failedToInitiate(reason: networkError(reason: \"timed out\", httpcode: 504))");
  EXPECT_EQ(State::failedToInitiate(Reason::organizationNotAllowed()).description(),
            "failedToInitiate(reason: organizationNotAllowed)");
  EXPECT_EQ(State::failedToJoinMeeting("full").description(), "failedToJoinMeeting(reason: \"full\")");
  EXPECT_EQ(State::streamingStopped().description(), "streamingStopped");

  EXPECT_EQ(State::failedToInitiate(Reason::networkError("a", 500)),
            State::failedToInitiate(Reason::networkError("a", 500)));
  EXPECT_NE(State::failedToInitiate(Reason::networkError("a", 500)),
            State::failedToInitiate(Reason::networkError("a", 502)));
  EXPECT_NE(State::failedToInitiate(Reason::networkError("a", 500)),
            State::failedToInitiate(Reason::networkError("b", 500)));
  EXPECT_NE(State::failedToInitiate(Reason::sessionEnded()),
            State::failedToInitiate(Reason::sessionClosed()));
  EXPECT_NE(State::failedToJoinMeeting("a"), State::failedToJoinMeeting("b"));
  EXPECT_NE(State::started(), State::paused());
  EXPECT_EQ(State::failedToJoinMeeting("a").kind(), State::Kind::failedToJoinMeeting);

  SessionModel::SessionConfiguration nan;
  nan.screenshotInterval = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(nan, nan);

  RecordingClosingState shared{RecordingStorageChoice::saveForAgent, true,
                               std::string("https://r.example/1")};
  auto other = shared;
  EXPECT_EQ(shared, other);
  other.shareURL.reset();
  EXPECT_NE(shared, other);
}

TEST(SessionModelTest, InitiationDataSetsIdentityAndFileDeletionPolicy) {
  const std::vector<std::pair<AutoCloseFileRetentionPolicy, bool>> cases = {
      {AutoCloseFileRetentionPolicy::delete_, true},
      {AutoCloseFileRetentionPolicy::keep, false},
      {AutoCloseFileRetentionPolicy::unspecified, false},
  };
  for (const auto& [retention, deletes] : cases) {
    auto data = initiationData(retention);
    auto model = SessionModel().applyingInitiationData(data);
    EXPECT_EQ(model.fileDeletionPolicy, deletes);
    EXPECT_EQ(model.sessionID, "session-1");
    EXPECT_EQ(model.sessionPin, "123456789");
    EXPECT_EQ(model.sessionConfig, data.config);
    EXPECT_EQ(model.connectionInfo, data.connectionInfo);
  }
  EXPECT_TRUE(SessionModel() == SessionModel());
}

TEST(SessionModelTest, PermissionRequestListsKeepOrderAndRemoveEveryMatch) {
  const auto rc = request("t1", PermissionPrivilege::remotecontrol);
  const auto laser = request("t1", PermissionPrivilege::laserpointer);
  const auto curtain = request("t2", PermissionPrivilege::privacycurtain);
  auto model = SessionModel()
                   .addingPendingPermissionRequest(rc)
                   .addingPendingPermissionRequest(curtain)
                   .addingPendingPermissionRequest(laser);

  // Approving one of t1's two requests clears both from the pending list.
  auto approved = model.approvingPermissionRequest(rc);
  EXPECT_EQ(approved.pendingPermissionRequests, std::vector<PermissionRequest>{curtain});
  EXPECT_EQ(approved.approvedPermissionRequests, std::vector<PermissionRequest>{rc});

  EXPECT_EQ(model.removingPendingPermissionRequest(laser).pendingPermissionRequests,
            std::vector<PermissionRequest>{curtain});

  auto both = model.approvingPermissionRequest(curtain).addingPendingPermissionRequest(curtain);
  // With a privilege only that privilege goes; without one, all of the technician's requests.
  auto withoutLaser = model.removingPermissionRequest("t1", PermissionPrivilege::laserpointer);
  EXPECT_EQ(withoutLaser.pendingPermissionRequests, (std::vector<PermissionRequest>{rc, curtain}));
  auto withoutT2 = both.removingPermissionRequest("t2", std::nullopt);
  EXPECT_TRUE(withoutT2.approvedPermissionRequests.empty());
  EXPECT_EQ(withoutT2.pendingPermissionRequests, (std::vector<PermissionRequest>{rc, laser}));
  // Ids compare whole and with case.
  EXPECT_EQ(model.removingPermissionRequest("T1", std::nullopt).pendingPermissionRequests.size(), 3u);
}

TEST(SessionModelTest, ViewersArchiveEveryoneSeenAndAgentNameFallsBack) {
  const Viewer ann{"Ann", "v1", 0.1, std::nullopt};
  const Viewer bob{"Bob", "v2", 0.2, std::string("sig")};
  const Viewer ann2{"Ann B.", "v1", 0.3, std::nullopt};
  auto model = SessionModel().addingViewer(ann).addingViewer(bob).removingViewer("v1");
  EXPECT_EQ(model.configuration.attendeeList.size(), 1u);
  EXPECT_EQ(model.agentName("v2"), "Bob");
  EXPECT_EQ(model.agentName("v1"), "Ann");
  EXPECT_EQ(model.agentName("never-seen"), "Agent");

  auto updated = model.updatingViewers({ann, ann2});
  ASSERT_EQ(updated.configuration.attendeeList.size(), 1u);
  EXPECT_EQ(updated.configuration.attendeeList.at("v1"), ann2);
  EXPECT_EQ(updated.configuration.archivedAttendeeList.at("v1"), ann2);
  EXPECT_EQ(updated.configuration.archivedAttendeeList.at("v2"), bob);

  auto emptied = updated.updatingViewers({});
  EXPECT_TRUE(emptied.configuration.attendeeList.empty());
  EXPECT_EQ(emptied.configuration.archivedAttendeeList, updated.configuration.archivedAttendeeList);
}

TEST(SessionModelTest, StartingSessionRecordsOnlyAGivenOptOut) {
  SessionModel model;
  EXPECT_FALSE(model.startingSession(std::nullopt).configuration.isRecordingOptOutConfirm);
  auto optedOut = model.startingSession(true);
  EXPECT_TRUE(optedOut.configuration.isRecordingOptOutConfirm);
  EXPECT_TRUE(optedOut.startingSession(std::nullopt).configuration.isRecordingOptOutConfirm);
  EXPECT_FALSE(optedOut.startingSession(false).configuration.isRecordingOptOutConfirm);
}

TEST(SessionModelTest, RecordingShareURLNeedsANonEmptyURL) {
  auto withPage = [](std::optional<std::string> page) {
    SessionModel model;
    using Features = SupportData::Config::Sessionfeatures;
    model.sessionData =
        SupportData{.config = SupportData::Config{
                        .sessionfeatures = Features{.recording_options = Features::RecordingOptions{
                                                        .downloadPageURL = std::move(page)}}}};
    return model.recordingShareURL();
  };
  EXPECT_EQ(withPage(std::string("https://rec.example/d?id=1%20a")), "https://rec.example/d?id=1%20a");
  EXPECT_EQ(withPage(std::string("")), std::nullopt);
  EXPECT_EQ(withPage(std::nullopt), std::nullopt);
  EXPECT_EQ(withPage(std::string("https://rec.example/a b")), std::nullopt);
  EXPECT_EQ(withPage(std::string("1http://x")), std::nullopt);

  SessionModel model;
  EXPECT_EQ(model.recordingShareURL(), std::nullopt);
  model.sessionData = SupportData{};
  EXPECT_EQ(model.recordingShareURL(), std::nullopt);
}

}  // namespace
}  // namespace orvanta
