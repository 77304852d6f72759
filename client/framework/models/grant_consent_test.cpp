#include "client/framework/models/grant_consent.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using P = PermissionPrivilege;

SessionModel sessionWithTechnicians() {
  SessionModel model;
  model.configuration.attendeeList["v-1"] = Viewer{"Alex", "v-1", 0, std::string("sig-alex")};
  model.configuration.attendeeList["v-2"] = Viewer{"Sam", "v-2", 0, std::nullopt};
  // Alex, reconnected under a new id; the old connection is archived.
  model.configuration.attendeeList["v-9"] = Viewer{"Alex (laptop)", "v-9", 0, std::string("sig-alex")};
  model.configuration.archivedAttendeeList["v-0"] = Viewer{"Alex", "v-0", 0, std::string("sig-alex")};
  return model;
}

TEST(GrantConsentTest, ATechnicianIsKnownByTheSignatureElseByTheName) {
  const auto model = sessionWithTechnicians();
  EXPECT_EQ(technicianIdentity(model, "v-1", "x"), "sig:sig-alex");
  EXPECT_EQ(technicianIdentity(model, "v-9", "x"), "sig:sig-alex");
  EXPECT_EQ(technicianIdentity(model, "v-0", "x"), "sig:sig-alex");
  EXPECT_EQ(technicianIdentity(model, "v-2", "x"), "name:Sam");
  EXPECT_EQ(technicianIdentity(model, "v-7", "Kim"), "name:Kim");
}

TEST(GrantConsentTest, AGrantPassesOnlyWhatTheUserOrTheSessionApproved) {
  const auto alexRemote = approvalRecord(P::remotecontrol, "sig:sig-alex");
  const auto samCurtain = approvalRecord(P::privacycurtain, "name:Sam");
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
      {"approved for that technician",
       {"v-1", "Alex", P::remotecontrol, {}},
       {{alexRemote}, {}},
       {},
       false,
       true},
      {"the same technician reconnected",
       {"v-9", "Alex", P::remotecontrol, {}},
       {{alexRemote}, {}},
       {},
       false,
       true},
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
       {{approvalRecord(P::laserpointer, "sig:sig-alex")}, {}},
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
      {"a curtain approved by name",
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
  EXPECT_FALSE(
      curtainCoveredByConsent(model, {{approvalRecord(P::remotecontrol, "name:Sam")}, {P::remotecontrol}}));
  EXPECT_TRUE(curtainCoveredByConsent(model, {{approvalRecord(P::privacycurtain, "name:Sam")}, {}}));
  EXPECT_TRUE(curtainCoveredByConsent(model, {{}, {P::privacycurtain}}));
  model.approvedPermissionRequests.push_back({"v-2", "Sam", P::privacycurtain, {}});
  EXPECT_TRUE(curtainCoveredByConsent(model, {}));
  model.approvedPermissionRequests.clear();
  model.permissionsApprovalType = SessionModel::PermissionRequestApprovalType::autoApprove;
  EXPECT_TRUE(curtainCoveredByConsent(model, {}));
}

}  // namespace
}  // namespace orvanta
