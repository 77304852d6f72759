#include "client/framework/models/grant_consent.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using P = PermissionPrivilege;

// Alex on v-1; Sam, without a signature, on v-2; on v-9 a viewer that gives Alex's name and signature (Alex
// reconnected, or another technician repeating them: the client cannot tell which); on v-5 another "Alex"
// without a signature; Alex's first connection v-0, archived.
SessionModel sessionWithTechnicians() {
  SessionModel model;
  model.configuration.attendeeList["v-1"] = Viewer{"Alex", "v-1", 0, std::string("sig-alex")};
  model.configuration.attendeeList["v-2"] = Viewer{"Sam", "v-2", 0, std::nullopt};
  model.configuration.attendeeList["v-9"] = Viewer{"Alex", "v-9", 0, std::string("sig-alex")};
  model.configuration.attendeeList["v-5"] = Viewer{"Alex", "v-5", 0, std::nullopt};
  model.configuration.archivedAttendeeList["v-0"] = Viewer{"Alex", "v-0", 0, std::string("sig-alex")};
  return model;
}

// The record the session stores when the user approves that connection's request.
std::string approvalFor(P privilege, const std::string& connection) {
  return approvalRecord(privilege, technicianIdentity(connection).value());
}

TEST(GrantConsentTest, ATechnicianIsKnownOnlyByTheConnectionTheServiceStamped) {
  EXPECT_EQ(technicianIdentity(""), std::nullopt);
  // Whatever the viewer records say of names and signatures, two connections are two technicians.
  EXPECT_NE(technicianIdentity("v-1"), technicianIdentity("v-9"));
  EXPECT_EQ(technicianIdentity("v-1"), technicianIdentity("v-1"));
}

TEST(GrantConsentTest, AGrantPassesOnlyWhatTheUserOrTheSessionApproved) {
  const auto alexRemote = approvalFor(P::remotecontrol, "v-1");
  const auto samCurtain = approvalFor(P::privacycurtain, "v-2");
  struct Case {
    const char* what;
    PermissionRequest grant;
    StoredConsent consent;
    SessionModel::PermissionRequestApprovalType approval =
        SessionModel::PermissionRequestApprovalType::request;
    bool startWithRC = false;
    bool covered;
  };
  const Case cases[] = {
      {"nothing approved", {"v-1", "Alex", P::remotecontrol, {}}, {}, {}, false, false},
      {"approved for that technician's connection",
       {"v-1", "Alex", P::remotecontrol, {}},
       {{alexRemote}, {}},
       {},
       false,
       true},
      {"another connection with the same name and signature",
       {"v-9", "Alex", P::remotecontrol, {}},
       {{alexRemote}, {}},
       {},
       false,
       false},
      {"another connection with the same name and no signature",
       {"v-5", "Alex", P::remotecontrol, {}},
       {{alexRemote}, {}},
       {},
       false,
       false},
      {"a grant without a connection",
       {"", "Alex", P::remotecontrol, {}},
       {{alexRemote, approvalRecord(P::remotecontrol, "connection:")}, {}},
       {},
       false,
       false},
      {"records of an earlier version, by signature and by name",
       {"v-1", "Alex", P::remotecontrol, {}},
       {{"remote-control sig:sig-alex", "remote-control name:Alex", "garbage"}, {}},
       {},
       false,
       false},
      {"another technician", {"v-2", "Sam", P::remotecontrol, {}}, {{alexRemote}, {}}, {}, false, false},
      {"another privilege", {"v-1", "Alex", P::privacycurtain, {}}, {{alexRemote}, {}}, {}, false, false},
      {"remote control covers the pointer",
       {"v-1", "Alex", P::laserpointer, {}},
       {{alexRemote}, {}},
       {},
       false,
       true},
      {"the pointer does not cover remote control",
       {"v-1", "Alex", P::remotecontrol, {}},
       {{approvalFor(P::laserpointer, "v-1")}, {}},
       {},
       false,
       false},
      {"always allowed", {"v-2", "Sam", P::remotecontrol, {}}, {{}, {P::remotecontrol}}, {}, false, true},
      {"always allowed remote control covers the pointer",
       {"v-2", "Sam", P::laserpointer, {}},
       {{}, {P::remotecontrol}},
       {},
       false,
       true},
      {"a session that approves by itself",
       {"v-2", "Sam", P::privacycurtain, {}},
       {},
       SessionModel::PermissionRequestApprovalType::autoApprove,
       false,
       true},
      {"starting with remote control", {"v-2", "Sam", P::laserpointer, {}}, {}, {}, true, true},
      {"starting with remote control is no curtain",
       {"v-2", "Sam", P::privacycurtain, {}},
       {},
       {},
       true,
       false},
      {"a curtain approved for that connection",
       {"v-2", "Sam", P::privacycurtain, {}},
       {{samCurtain}, {}},
       {},
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = sessionWithTechnicians();
    model.permissionsApprovalType = c.approval;
    if (c.startWithRC) {
      model.sessionConfig.emplace();
      model.sessionConfig->settings.startWithRC = true;
    }
    EXPECT_EQ(grantCoveredByConsent(model, c.grant, c.consent), c.covered);
  }
}

TEST(GrantConsentTest, TheCurtainNeedsACurtainApprovalOfThisSession) {
  auto model = sessionWithTechnicians();
  EXPECT_FALSE(curtainCoveredByConsent(model, {}));
  EXPECT_FALSE(curtainCoveredByConsent(model, {{approvalFor(P::remotecontrol, "v-2")}, {P::remotecontrol}}));
  EXPECT_TRUE(curtainCoveredByConsent(model, {{approvalFor(P::privacycurtain, "v-2")}, {}}));
  EXPECT_TRUE(curtainCoveredByConsent(model, {{}, {P::privacycurtain}}));
  model.approvedPermissionRequests.push_back({"v-2", "Sam", P::privacycurtain, {}});
  EXPECT_TRUE(curtainCoveredByConsent(model, {}));
  model.approvedPermissionRequests.clear();
  model.permissionsApprovalType = SessionModel::PermissionRequestApprovalType::autoApprove;
  EXPECT_TRUE(curtainCoveredByConsent(model, {}));
}

}  // namespace
}  // namespace orvanta
