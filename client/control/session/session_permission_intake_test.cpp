#include "client/control/session/session_permission_intake.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvanta {
namespace {

using Approval = SessionModel::PermissionRequestApprovalType;

SessionModel session(Approval approval, std::optional<bool> startWithRC) {
  SessionModel model;
  model.permissionsApprovalType = approval;
  if (startWithRC) {
    model.sessionConfig = SupportConfig{};
    model.sessionConfig->settings.startWithRC = *startWithRC;
  }
  return model;
}

TEST(SessionPermissionIntakeTest, GrantedAtOnceOrShownToTheUser) {
  struct Case {
    std::string name;
    SessionModel model;
    PermissionPrivilege privilege;
    bool grantedAtOnce;
  };
  const std::vector<Case> cases = {
      {"no configuration yet", session(Approval::request, std::nullopt), PermissionPrivilege::remotecontrol,
       false},
      {"configuration without start with RC", session(Approval::request, false),
       PermissionPrivilege::remotecontrol, false},
      {"start with RC: remote control", session(Approval::request, true), PermissionPrivilege::remotecontrol,
       true},
      {"start with RC: laser pointer", session(Approval::request, true), PermissionPrivilege::laserpointer,
       true},
      {"start with RC never grants the curtain", session(Approval::request, true),
       PermissionPrivilege::privacycurtain, false},
      {"auto approve: curtain", session(Approval::autoApprove, std::nullopt),
       PermissionPrivilege::privacycurtain, true},
      {"auto approve: remote control", session(Approval::autoApprove, false),
       PermissionPrivilege::remotecontrol, true},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    const PermissionRequest request{"conn-1", "Alex", item.privilege, {}};
    const SessionEvent event = permissionIntakeEvent(item.model, request);
    if (item.grantedAtOnce) {
      const auto* user = std::get_if<SessionUserEvent>(&event.value);
      ASSERT_NE(user, nullptr);
      const auto* approve = std::get_if<SessionUserEvent::ApprovePermissionRequest>(&user->value);
      ASSERT_NE(approve, nullptr);
      EXPECT_EQ(approve->request, request);
      EXPECT_TRUE(approve->alwaysAllow);
    } else {
      const auto* external = std::get_if<SessionExternalEvent>(&event.value);
      ASSERT_NE(external, nullptr);
      const auto* show = std::get_if<SessionExternalEvent::ShowPermissionRequest>(&external->value);
      ASSERT_NE(show, nullptr);
      EXPECT_EQ(show->request, request);
    }
  }
}

}  // namespace
}  // namespace orvanta
