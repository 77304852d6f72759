#include "client/ui/dialogs/dialog_rules.h"

#include <gtest/gtest.h>

#include "client/ui/dialogs/about_rules.h"
#include "client/ui/dialogs/permission_alert_rules.h"

namespace orvanta {
namespace {

using Type = AppNotification::NotificationType;

std::string dialogRulesKeyText(std::string_view key) {
  if (key == "PrivacyCurtainConsentDialogMessage")
    return "wants to turn on {0}; press {1} to end {0}. {2} stays";
  return "T:" + std::string(key);
}

TEST(DialogRulesTest, InformationIconsAndPanels) {
  EXPECT_EQ(infoIconName(Type::error), "multiply.circle");
  for (Type type : {Type::information, Type::requestRemoteControl, Type::requestLaserPointer,
                    Type::requestPrivacyCurtain})
    EXPECT_EQ(infoIconName(type), "info.circle.fill");
  EXPECT_DOUBLE_EQ(lowerPanelHeight(270, false), 108);
  EXPECT_DOUBLE_EQ(lowerPanelHeight(270, true), 121.5);
  EXPECT_FALSE(panelsDragWindow(AppNotification::PresentationType::modal));
  EXPECT_TRUE(panelsDragWindow(AppNotification::PresentationType::nonModal));
}

TEST(DialogRulesTest, TheProxyPromptGivesTypedTextsOnlyOnSave) {
  struct Case {
    bool save;
    const char* user;
    const char* password;
    ProxyCredentialsAnswer answer;
  } cases[] = {
      {true, "", "", {true, "", ""}},
      {true, " alice ", "p@ss word ", {true, " alice ", "p@ss word "}},  // untrimmed
      {false, "alice", "secret", {false, "", ""}},
      {false, "", "", {false, "", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(proxyPromptAnswer(c.save, c.user, c.password), c.answer) << c.save << c.user;
}

TEST(DialogRulesTest, TheCertificateBoxGatesContinueAndColoursBothButtons) {
  using B = CertWarningButton;
  struct Case {
    B button;
    bool ticked;
    std::optional<bool> answer;
    ButtonRoles roles;
  } cases[] = {
      {B::cancel,
       false,
       false,
       {"buttonSecondaryDisabled", "onButtonSecondaryDisabled", "buttonSecondaryDisabledBorder"}},
      {B::cancel, true, false, {"buttonSecondary", "onButtonSecondary", "buttonSecondaryBorder"}},
      {B::proceed,
       false,
       std::nullopt,
       {"buttonAttentionDisabled", "onButtonAttentionDisabled", "buttonAttentionDisabledBorder"}},
      {B::proceed, true, true, {"buttonAttention", "onButtonAttention", "buttonAttentionBorder"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(certWarningAnswer(c.button, c.ticked), c.answer);
    EXPECT_EQ(certWarningButtonRoles(c.button, c.ticked), c.roles);
  }
  EXPECT_EQ(certWarningMessage("Acme CA", dialogRulesKeyText),
            "T:CertWarning\n\nT:CertIssuer: Acme CA\n\nT:AreYouSureContinue");
}

TEST(DialogRulesTest, EachRequestKindHasItsAlert) {
  EXPECT_EQ(permissionAlertTypeFor(Type::requestRemoteControl), PermissionAlertType::rc);
  EXPECT_EQ(permissionAlertTypeFor(Type::requestLaserPointer), PermissionAlertType::lp);
  EXPECT_EQ(permissionAlertTypeFor(Type::requestPrivacyCurtain), PermissionAlertType::pc);
  EXPECT_EQ(permissionAlertTypeFor(Type::information), PermissionAlertType::unknown);
  EXPECT_EQ(permissionAlertTypeFor(Type::error), PermissionAlertType::unknown);

  using P = PermissionAlertType;
  struct Case {
    const char* name;
    P type;
    std::optional<std::string> user;
    bool whiteboard;
    PermissionAlertTexts texts;
  } cases[] = {
      {"unknown", P::unknown, "Sam", true, {}},
      {"laser pointer",
       P::lp,
       "Sam",
       false,
       {"T:LaserPointerRequestHeader", "Sam T:LaserPointerRequest", "icon-alert-laser-pointer", 110,
        "T:AllowForFutureWhiteboardRequests"}},
      {"laser pointer and whiteboard",
       P::lp,
       "Sam",
       true,
       {"T:LaserPointerAndWhiteboardRequestHeader", "Sam T:LaserPointerAndWhiteboardRequest",
        "icon-alert-whiteboard", 110, "T:AllowForFutureWhiteboardRequests"}},
      {"remote control, no name",
       P::rc,
       std::nullopt,
       false,
       {"T:RemoteControlRequestHeader", "User T:RemoteControlRequest", "icon-alert-remote-control", 220,
        "T:AllowForFutureRemoteControlRequests"}},
      {"privacy curtain, empty name",
       P::pc,
       "",
       false,
       {"T:PrivacyCurtainConsentDialogHeader",
        " wants to turn on T:PrivacyCurtain; press Super\u00A0+\u00A0Escape to end T:PrivacyCurtain. {2} "
        "stays",
        "icon-alert-privacy-curtain", 64, std::nullopt}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(permissionAlertTexts(c.type, c.user, c.whiteboard, dialogRulesKeyText), c.texts) << c.name;

  EXPECT_EQ(permissionRequestor(std::nullopt, dialogRulesKeyText), "T:Agent");
  EXPECT_EQ(permissionRequestor("Sam", dialogRulesKeyText), "Sam");
}

TEST(DialogRulesTest, PermissionAnswersCarryTheBoxOnlyWhereThereIsOne) {
  using P = PermissionAlertType;
  struct Case {
    bool allow;
    bool checked;
    P type;
    PermissionAnswer answer;
  } cases[] = {
      {true, true, P::rc, {true, true}},         {false, true, P::rc, {false, true}},
      {true, false, P::lp, {true, false}},       {true, true, P::pc, {true, false}},
      {false, true, P::unknown, {false, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(permissionAnswer(c.allow, c.checked, c.type), c.answer);
}

TEST(DialogRulesTest, AboutLines) {
  EXPECT_EQ(aboutProductName(std::nullopt), "Unknown Product");
  EXPECT_EQ(aboutProductName("Orvanta"), "Orvanta");
  EXPECT_EQ(aboutVersionText("1.2", "7"), "1.2 (7)");
  EXPECT_EQ(aboutVersionAccessibilityLabel("1.2", "7", dialogRulesKeyText),
            "T:AboutVersion 1.2 T:BuildNumber 7");
}

}  // namespace
}  // namespace orvanta
