#include "client/notifications/notifications_reducer.h"

#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/reducer_table.h"

namespace orvanta {

void PrintTo(const NotificationsModel& model, std::ostream* out) {
  *out << (model.bypassUserPrompt ? "bypassing " : "prompting ") << model.stateDescription();
}
void PrintTo(const NotificationsEffect& effect, std::ostream* out) {
  *out << std::visit([](const auto& item) { return item.description(); }, effect.value);
}

namespace {

using Response = AppNotification::ResponseType;
using External = NotificationsExternalEvent;
using User = NotificationsUserEvent;
using Effect = NotificationsEffect;
using Type = AppNotification::NotificationType;
using Presentation = AppNotification::PresentationType;
using NotificationsCase = test::ReducerCase<NotificationsModel, NotificationsEvent, NotificationsEffect>;

const AppNotification::Clock::time_point kNow{std::chrono::seconds(1700000000)};
const NotificationStamp kStamp{"NEW", kNow};

NotificationsUpdate reduce(const NotificationsModel& model, const NotificationsEvent& event) {
  return reduceNotifications(model, event, kStamp);
}

AppNotification record(std::string id,
                       std::string text,
                       Response response,
                       Presentation presentation = Presentation::modal,
                       Type type = Type::information) {
  AppNotification notification;
  notification.id = std::move(id);
  notification.description = std::move(text);
  notification.notificationType = type;
  notification.responseType = std::move(response);
  notification.presentationType = presentation;
  notification.created = kNow;
  return notification;
}

NotificationsModel pending(std::vector<AppNotification> notifications, bool bypass = false) {
  NotificationsModel model;
  model.notifications = std::move(notifications);
  model.bypassUserPrompt = bypass;
  return model;
}

BlockedFileItem blocked(std::string id, std::string name) {
  BlockedFileItem item;
  item.id = std::move(id);
  item.fileItem.name = std::move(name);
  item.fileItem.date = 1000;
  return item;
}

FileItem offered(std::string name) {
  FileItem file;
  file.id = "F-" + name;
  file.name = std::move(name);
  return file;
}

// Each question event with the record it becomes (id and time from the stamp).
struct Question {
  const char* name;
  External event;
  AppNotification expected;
};

std::vector<Question> questions() {
  auto download = record("NEW", "get it?", Response{Response::FileDownloadDialog{}});
  download.extra = AppNotification::Extra(std::vector<FileItem>{offered("a.txt")});
  auto blockedList =
      record("NEW", "skipped", Response{Response::BlockedFilesDialog{}}, Presentation::nonModal);
  blockedList.extra = AppNotification::Extra(std::vector<BlockedFileItem>{blocked("1", "x.exe")});
  auto permission = record("NEW", "Tech asks", Response{Response::PermissionRequestDialog{}},
                           Presentation::nonModal, Type::requestLaserPointer);
  permission.requestor = "Tech";
  return {
      {"confirm", External{External::Confirm{"oops", Type::error, {}}},
       record("NEW", "oops", Response{Response::OkOnlyDialog{}}, Presentation::modal, Type::error)},
      {"yes/no", External{External::ConfirmYesNo{"retry?", Type::information, true, "lbl", {}}},
       record("NEW", "retry?", Response{Response::YesNoDialog{{}, true, "lbl"}})},
      {"end session", External{External::ConfirmEndSession{"end?", Type::information, true, {}}},
       record("NEW", "end?", Response{Response::EndSessionDialog{{}, true}})},
      {"download",
       External{External::ConfirmFileDownload{"get it?", {offered("a.txt")}, Type::information, {}}},
       download},
      {"blocked files",
       External{External::ShowBlockedFiles{"skipped", {blocked("1", "x.exe")}, Type::information, {}}},
       blockedList},
      {"certificate", External{External::ConfirmCertWarning{"trust?", Type::error, false, {}}},
       record("NEW", "trust?", Response{Response::CertWarningDialog{{}, false}}, Presentation::modal,
              Type::error)},
      {"other copies",
       External{
           External::RemoveExistingCopiesOfAppConfirmation{{"/opt/a"}, "remove?", Type::error, false, {}}},
       record("NEW", "remove?", Response{Response::RemoveExistingAppsDialog{{"/opt/a"}, {}, false}},
              Presentation::nonModal, Type::error)},
      {"proxy", External{External::RequestProxyUserPassword{"proxy:8080", {}}},
       record("NEW", "proxy:8080", Response{Response::ProxyUserPasswordPromptDialog{}})},
      {"permission",
       External{External::RequestPermission{
           "Tech", "Tech asks", NotificationPermissionRequestType::laserPointer, {}}},
       permission},
  };
}

TEST(NotificationsReducerTest, QuestionsQueueWhilePromptingAndAreAnsweredAtOnceWhileBypassing) {
  const auto older = record("OLD", "older", Response{Response::OkOnlyDialog{}});
  std::vector<NotificationsCase> cases;
  for (const auto& question : questions()) {
    cases.push_back({std::string(question.name) + " while prompting",
                     pending({older}),
                     question.event,
                     pending({older, question.expected}),
                     {}});
    cases.push_back({std::string(question.name) + " while bypassing",
                     pending({older}, true),
                     question.event,
                     pending({older}, true),
                     {Effect{Effect::NotificationAutoAcknowledged{question.expected}}}});
  }
  test::expectReducerTable(&reduce, cases);
}

TEST(NotificationsReducerTest, WithdrawalsAndSwitches) {
  const auto yesNo = record("Y", "retry?", Response{Response::YesNoDialog{}});
  const auto yesNoAgain = record("Y2", "retry?", Response{Response::YesNoDialog{}});
  const auto rc = record("RC", "rc", Response{Response::PermissionRequestDialog{}}, Presentation::nonModal,
                         Type::requestRemoteControl);
  const auto lp = record("LP", "lp", Response{Response::PermissionRequestDialog{}}, Presentation::nonModal,
                         Type::requestLaserPointer);
  const auto pc = record("PC", "pc", Response{Response::PermissionRequestDialog{}}, Presentation::nonModal,
                         Type::requestPrivacyCurtain);
  const auto cert =
      record("C", "trust?", Response{Response::CertWarningDialog{}}, Presentation::modal, Type::error);
  const auto proxy = record("X", "proxy", Response{Response::ProxyUserPasswordPromptDialog{}});
  const auto download = record("D", "get?", Response{Response::FileDownloadDialog{}});
  const auto list = record("B", "skipped", Response{Response::BlockedFilesDialog{}}, Presentation::nonModal);
  const auto withdrawn = [](const AppNotification& n) { return Effect{Effect::NotificationWithdrawn{n}}; };

  test::expectReducerTable(
      &reduce,
      std::vector<NotificationsCase>{
          {"bypass on keeps what is pending",
           pending({yesNo}),
           External{External::BypassUserPrompting{true}},
           pending({yesNo}, true),
           {}},
          {"bypass off", pending({}, true), External{External::BypassUserPrompting{false}}, pending({}), {}},
          {"cancel by type removes only that type",
           pending({rc, lp, rc, pc}),
           External{External::CancelAllRequests{NotificationPermissionRequestType::remoteControl}},
           pending({lp, pc}),
           {}},
          {"cancel by type without match",
           pending({lp}),
           External{External::CancelAllRequests{NotificationPermissionRequestType::privacyCurtain}},
           pending({lp}),
           {}},
          {"cancel by text removes the older",
           pending({yesNo, yesNoAgain}),
           External{External::CancelPendingNotification{"retry?"}},
           pending({yesNoAgain}),
           {}},
          {"cancel by text refuses a certificate warning",
           pending({cert, yesNo}),
           External{External::CancelPendingNotification{"trust?"}},
           pending({yesNo}),
           {withdrawn(cert)}},
          {"shutdown refuses certificate and proxy, in order",
           pending({proxy, yesNo, cert}, false),
           External{External::Shutdown{}},
           pending({}, true),
           {withdrawn(proxy), withdrawn(cert)}},
          {"cancel current takes the oldest",
           pending({cert, yesNo}),
           External{External::CancelCurrentPendingNotification{}},
           pending({yesNo}),
           {withdrawn(cert)}},
          {"cancel current with nothing pending",
           pending({}, true),
           External{External::CancelCurrentPendingNotification{}},
           pending({}, true),
           {}},
          {"cancel all keeps the bypass",
           pending({yesNo, proxy}, true),
           External{External::CancelAllPendingNotifications{}},
           pending({}, true),
           {withdrawn(proxy)}},
          {"cancel file transfer",
           pending({download, rc, list, proxy}),
           External{External::CancelAllFileTransferNotifications{}},
           pending({rc, proxy}),
           {}},
      });
}

TEST(NotificationsReducerTest, AnswersRemoveTheirQuestionAndNameTheCallback) {
  const auto yesNo = record("Y", "retry?", Response{Response::YesNoDialog{}});
  const auto other = record("O", "other", Response{Response::OkOnlyDialog{}});
  const auto permission = record("P", "rc", Response{Response::PermissionRequestDialog{}},
                                 Presentation::nonModal, Type::requestRemoteControl);
  const auto before = pending({yesNo, permission, other}, true);

  test::expectReducerTable(
      &reduce,
      std::vector<NotificationsCase>{
          {"acknowledge",
           before,
           User{User::Acknowledge{yesNo}},
           pending({permission, other}, true),
           {Effect{Effect::NotificationAcknowledged{yesNo}}}},
          {"yes/no",
           before,
           User{User::AcknowledgeYesNo{true, yesNo}},
           pending({permission, other}, true),
           {Effect{Effect::NotificationAcknowledgedYesNo{true, yesNo}}}},
          {"proxy",
           before,
           User{User::AcknowledgeProxyUserPassword{true, "u", "p", other}},
           pending({yesNo, permission}, true),
           {Effect{Effect::NotificationProxyUserPasswordAcknowledged{true, "u", "p", other}}}},
          {"reboot option",
           before,
           User{User::AcknowledgeRebootOption{DialogRebootOption::OnlyThisUser, other}},
           pending({yesNo, permission}, true),
           {Effect{Effect::NotificationRebootOptionAcknowledged{DialogRebootOption::OnlyThisUser, other}}}},
          {"permission",
           before,
           User{User::AcknowledgePermissionRequest{true, true, permission}},
           pending({yesNo, other}, true),
           {Effect{Effect::NotificationPermissionRequestAcknowledged{true, true, permission}}}},
          {"download",
           before,
           User{User::AcknowledgeFileDownloadRequest{false, false, other}},
           pending({yesNo, permission}, true),
           {Effect{Effect::NotificationFileDownloadRequestAcknowledged{false, false, other}}}},
          {"blocked files",
           before,
           User{User::AcknowledgeBlockedFiles{other}},
           pending({yesNo, permission}, true),
           {Effect{Effect::NotificationBlockedFilesAcknowledged{other}}}},
          // A second answer, or one after the question was withdrawn, must not run the callback again.
          {"answer to a question no longer pending",
           pending({other}),
           User{User::AcknowledgeYesNo{true, yesNo}},
           pending({other}),
           {}},
      });
}

TEST(NotificationsReducerTest, TwoBlockedListsInARowLeaveOneQuestion) {
  NotificationsModel model;
  const NotificationStamp first{"B1", kNow};
  const NotificationStamp second{"B2", kNow};
  model =
      *reduceNotifications(
           model,
           External{External::ShowBlockedFiles{"skipped", {blocked("1", "a.exe")}, Type::information, {}}},
           first)
           .model;
  model =
      *reduceNotifications(
           model,
           External{External::ShowBlockedFiles{"skipped", {blocked("2", "b.exe")}, Type::information, {}}},
           second)
           .model;
  ASSERT_EQ(model.notifications.size(), 1u);
  EXPECT_EQ(model.notifications[0].id, "B1");
  EXPECT_EQ(model.notifications[0].extraItems<BlockedFileItem>()->size(), 2u);
}

TEST(NotificationsEventTextTest, LogTextsNameTheAnswerButNeverCredentials) {
  auto n = record("ID-1", "proxy", Response{Response::ProxyUserPasswordPromptDialog{}});
  struct NotificationsCase {
    std::string text;
    std::string expected;
  };
  for (const NotificationsCase& item : std::vector<NotificationsCase>{
           {User::Acknowledge{n}.description(), "acknowledge(id: ID-1)"},
           {User::AcknowledgeYesNo{false, n}.description(), "acknowledgeYesNo(result: false, id: ID-1)"},
           {User::AcknowledgeProxyUserPassword{true, "alice", "s3cret", n}.description(),
            "proxyAuthAcknowledged(ok: true, id: ID-1, credentials: <redacted>)"},
           {User::AcknowledgeRebootOption{DialogRebootOption::CloseSessionAndReboot, n}.description(),
            "acknowledgeRebootOption(CloseSessionAndReboot, id: ID-1)"},
           {User::AcknowledgePermissionRequest{true, false, n}.description(),
            "acknowledgePermissionRequest(allow: true, alwaysAllow: false, id: ID-1)"},
           {User::AcknowledgeFileDownloadRequest{false, true, n}.description(),
            "acknowledgeFileDownloadRequest(allow: false, alwaysAllow: true, id: ID-1)"},
           {User::AcknowledgeBlockedFiles{n}.description(), "acknowledgeBlockedFiles(id: ID-1)"},
           {Effect::NotificationAutoAcknowledged{n}.description(), "notificationAutoAcknowledged(id: ID-1)"},
           {Effect::NotificationAcknowledged{n}.description(), "notificationAcknowledged(id: ID-1)"},
           {Effect::NotificationAcknowledgedYesNo{true, n}.description(),
            "notificationAcknowledgedYesNo(result: true, id: ID-1)"},
           {Effect::NotificationProxyUserPasswordAcknowledged{false, "alice", "s3cret", n}.description(),
            "notificationProxyAuthAcknowledged(ok: false, id: ID-1, credentials: <redacted>)"},
           {Effect::NotificationRebootOptionAcknowledged{DialogRebootOption::PreloginAndCrossUser, n}
                .description(),
            "notificationRebootOptionAcknowledged(PreloginAndCrossUser, id: ID-1)"},
           {Effect::NotificationPermissionRequestAcknowledged{false, false, n}.description(),
            "notificationPermissionRequestAcknowledged(allow: false, alwaysAllow: false, id: ID-1)"},
           {Effect::NotificationFileDownloadRequestAcknowledged{true, true, n}.description(),
            "notificationFileDownloadRequestAcknowledged(allow: true, alwaysAllow: true, id: ID-1)"},
           {Effect::NotificationBlockedFilesAcknowledged{n}.description(),
            "notificationBlockedFilesAcknowledged(id: ID-1)"},
       }) {
    EXPECT_EQ(item.text, item.expected);
  }
}

}  // namespace
}  // namespace orvanta
