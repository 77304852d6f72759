#include "client/ui/dialogs/notification_dialog_rules.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Response = AppNotification::ResponseType;
using User = NotificationsUserEvent;

AppNotification note(Response response) {
  AppNotification notification;
  notification.id = "N1";
  notification.description = "q";
  notification.responseType = std::move(response);
  return notification;
}

// The event as text: its case and its answer values.
std::string describe(const User& event) {
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, User::AcknowledgeProxyUserPassword>)
          return "proxy " + std::to_string(value.result) + " " + value.user + "/" + value.password;
        else if constexpr (std::is_same_v<T, User::AcknowledgeYesNo>)
          return "yesNo " + std::to_string(value.result);
        else if constexpr (std::is_same_v<T, User::AcknowledgePermissionRequest> ||
                           std::is_same_v<T, User::AcknowledgeFileDownloadRequest>)
          return std::string(std::is_same_v<T, User::AcknowledgePermissionRequest> ? "permission "
                                                                                   : "download ") +
                 std::to_string(value.allow) + std::to_string(value.alwaysAllow);
        else if constexpr (std::is_same_v<T, User::AcknowledgeBlockedFiles>)
          return "blocked";
        else if constexpr (std::is_same_v<T, User::Acknowledge>)
          return "acknowledge";
        else
          return "other";
      },
      event.value);
}

TEST(NotificationDialogRulesTest, EachResponseTypeHasItsDialogFrameAndAnswer) {
  const DialogAnswer yesAlways{true, true, "alice", "secret"};
  struct Case {
    Response response;
    const char* name;
    DialogFrame frame;
    const char* answer;
  } cases[] = {
      {Response{Response::YesNoDialog{}}, "YesNo", {360, 270}, "yesNo 1"},
      {Response{Response::EndSessionDialog{}}, "EndSession", {360, 270}, "yesNo 1"},
      {Response{Response::CertWarningDialog{}}, "CertWarning", {}, "yesNo 1"},
      {Response{Response::FileDownloadDialog{}}, "FileDownload", {480, std::nullopt}, "download 11"},
      {Response{Response::BlockedFilesDialog{}}, "BlockedFiles", {}, "blocked"},
      {Response{Response::RemoveExistingAppsDialog{}}, "RemoveExistingApps", {}, "yesNo 1"},
      {Response{Response::OkOnlyDialog{}}, "OkOnly", {360, 270}, "acknowledge"},
      {Response{Response::ProxyUserPasswordPromptDialog{}},
       "ProxyUserPasswordPrompt",
       {480, std::nullopt},
       "proxy 1 alice/secret"},
      // A modal permission request is a yes/no question: never "from now on".
      {Response{Response::PermissionRequestDialog{}}, "PermissionRequest", {}, "permission 10"},
  };
  for (const auto& c : cases) {
    const AppNotification notification = note(c.response);
    const NotificationDialog dialog = notificationDialogOf(notification);
    EXPECT_EQ(notificationDialogName(dialog), c.name);
    EXPECT_EQ(notificationDialogFrame(dialog), c.frame) << c.name;
    const User event = notificationAnswerEvent(notification, yesAlways);
    EXPECT_EQ(describe(event), c.answer) << c.name;
    EXPECT_EQ(event.notification().id, "N1") << c.name;
  }
}

TEST(NotificationDialogRulesTest, OptionsComeFromTheResponseType) {
  EXPECT_FALSE(notificationDefaultYes(note(Response{Response::YesNoDialog{{}, false, "Retry"}})));
  EXPECT_EQ(notificationLabel(note(Response{Response::YesNoDialog{{}, false, "Retry"}})), "Retry");
  EXPECT_FALSE(notificationDefaultYes(note(Response{Response::CertWarningDialog{{}, false}})));
  EXPECT_TRUE(notificationDefaultYes(note(Response{Response::PermissionRequestDialog{}})));
  EXPECT_TRUE(notificationShowsDeleteCheckbox(note(Response{Response::EndSessionDialog{{}, true}})));
  EXPECT_FALSE(notificationShowsDeleteCheckbox(note(Response{Response::YesNoDialog{}})));
  EXPECT_EQ(notificationLabel(note(Response{Response::OkOnlyDialog{}})), "");
}

}  // namespace
}  // namespace orvanta
