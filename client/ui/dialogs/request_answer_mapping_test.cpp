#include "client/ui/dialogs/request_answer_mapping.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Response = AppNotification::ResponseType;
using Dialog = RequestNotification::Dialog;

TEST(RequestAnswerMappingTest, EveryDialogKindAndTypeReachesTheWindow) {
  struct Case {
    Response response;
    Dialog dialog;
  };
  for (const Case& item : std::vector<Case>{
           {Response{Response::YesNoDialog{}}, Dialog::kYesNo},
           {Response{Response::EndSessionDialog{}}, Dialog::kEndSession},
           {Response{Response::CertWarningDialog{}}, Dialog::kCertWarning},
           {Response{Response::FileDownloadDialog{}}, Dialog::kFileDownload},
           {Response{Response::BlockedFilesDialog{}}, Dialog::kBlockedFiles},
           {Response{Response::RemoveExistingAppsDialog{{"/opt/a", "/opt/b"}, {}, false}},
            Dialog::kRemoveExistingApps},
           {Response{Response::OkOnlyDialog{}}, Dialog::kOkOnly},
           {Response{Response::ProxyUserPasswordPromptDialog{}}, Dialog::kProxyUserPasswordPrompt},
           {Response{Response::PermissionRequestDialog{}}, Dialog::kPermissionRequest},
       }) {
    AppNotification notification;
    notification.id = "ID";
    notification.responseType = item.response;
    notification.notificationType = AppNotification::NotificationType::requestPrivacyCurtain;
    notification.requestor = "Tech";
    const auto request = toRequestNotification(notification);
    SCOPED_TRACE(notification.responseType.caseName());
    EXPECT_EQ(request.dialog, item.dialog);
    EXPECT_EQ(request.id, "ID");
    EXPECT_EQ(request.notificationType, RequestNotification::NotificationType::kRequestPrivacyCurtain);
    EXPECT_EQ(request.requestor, std::optional<std::string>("Tech"));
    EXPECT_EQ(request.paths.size(), item.dialog == Dialog::kRemoveExistingApps ? 2u : 0u);
  }
}

TEST(RequestAnswerMappingTest, AnswersBecomeTheMatchingUserEvent) {
  AppNotification notification;
  notification.id = "ID";
  struct Case {
    RequestAnswer answer;
    std::string expected;
  };
  for (const Case& item : std::vector<Case>{
           {{RequestAnswer::Kind::kYesNo, false, false, "ID"}, "acknowledgeYesNo(result: false, id: ID)"},
           {{RequestAnswer::Kind::kPermissionRequest, true, true, "ID"},
            "acknowledgePermissionRequest(allow: true, alwaysAllow: true, id: ID)"},
           {{RequestAnswer::Kind::kFileDownload, true, false, "ID"},
            "acknowledgeFileDownloadRequest(allow: true, alwaysAllow: false, id: ID)"},
           {{RequestAnswer::Kind::kBlockedFiles, false, false, "ID"}, "acknowledgeBlockedFiles(id: ID)"},
       }) {
    const auto event = toUserEvent(item.answer, notification);
    EXPECT_EQ(std::visit([](const auto& e) { return e.description(); }, event.value), item.expected);
  }
}

}  // namespace
}  // namespace orvanta
