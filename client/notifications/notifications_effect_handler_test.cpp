#include "client/notifications/notifications_effect_handler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Response = AppNotification::ResponseType;
using Effect = NotificationsEffect;
using Clock = AppNotification::Clock;

const Clock::time_point kCreated{std::chrono::seconds(1700000000)};

// Every callback call of every kind, as text: "yes(true)", "pair(true,false)", "done", "proxy(false,,)".
struct Calls {
  std::vector<std::string> made;
};

AppNotification withResponse(const char* kind, Calls& calls) {
  AppNotification n;
  n.id = "ID";
  n.description = "the question";
  n.created = kCreated;
  auto one = [&calls](bool value) {
    calls.made.push_back(std::string("one(") + (value ? "true" : "false") + ")");
  };
  auto pair = [&calls](bool a, bool b) {
    calls.made.push_back(std::string("pair(") + (a ? "true" : "false") + "," + (b ? "true" : "false") + ")");
  };
  auto none = [&calls] { calls.made.push_back("none"); };
  auto proxy = [&calls](bool ok, const std::string& user, const std::string& password) {
    calls.made.push_back(std::string("proxy(") + (ok ? "true" : "false") + "," + user + "," + password + ")");
  };
  const std::string k = kind;
  if (k == "YesNo")
    n.responseType = Response{Response::YesNoDialog{one, true, ""}};
  else if (k == "YesNoDefaultNo")
    n.responseType = Response{Response::YesNoDialog{one, false, ""}};
  else if (k == "EndSession")
    n.responseType = Response{Response::EndSessionDialog{one, false}};
  else if (k == "CertWarning")
    n.responseType = Response{Response::CertWarningDialog{one, false}};
  else if (k == "FileDownload")
    n.responseType = Response{Response::FileDownloadDialog{pair}};
  else if (k == "BlockedFiles")
    n.responseType = Response{Response::BlockedFilesDialog{none}};
  else if (k == "RemoveExistingApps")
    n.responseType = Response{Response::RemoveExistingAppsDialog{{"/a"}, one, true}};
  else if (k == "OkOnly")
    n.responseType = Response{Response::OkOnlyDialog{none}};
  else if (k == "Proxy")
    n.responseType = Response{Response::ProxyUserPasswordPromptDialog{proxy}};
  else if (k == "Permission")
    n.responseType = Response{Response::PermissionRequestDialog{pair}};
  return n;
}

struct Case {
  const char* kind;
  std::function<Effect(const AppNotification&)> effect;
  std::vector<std::string> expectedCalls;
  bool unattended = false;
};

void expectCalls(const std::vector<Case>& cases) {
  for (const auto& item : cases) {
    Calls calls;
    const auto notification = withResponse(item.kind, calls);
    const auto effect = item.effect(notification);
    SCOPED_TRACE(std::string(item.kind) + " / " +
                 std::visit([](const auto& e) { return e.description(); }, effect.value) +
                 (item.unattended ? " / unattended" : ""));
    NotificationsEffectHandler handler({.unattended = item.unattended});
    handler.handle(effect);
    EXPECT_EQ(calls.made, item.expectedCalls);
  }
}

Effect autoAck(const AppNotification& n) {
  return Effect{Effect::NotificationAutoAcknowledged{n}};
}
Effect ack(const AppNotification& n) {
  return Effect{Effect::NotificationAcknowledged{n}};
}
Effect yes(const AppNotification& n) {
  return Effect{Effect::NotificationAcknowledgedYesNo{true, n}};
}
Effect no(const AppNotification& n) {
  return Effect{Effect::NotificationAcknowledgedYesNo{false, n}};
}
Effect withdrawn(const AppNotification& n) {
  return Effect{Effect::NotificationWithdrawn{n}};
}

TEST(NotificationsEffectHandlerTest, AutomaticAnswersAreTheDefaults) {
  expectCalls({
      {"YesNo", autoAck, {"one(true)"}},
      {"YesNoDefaultNo", autoAck, {"one(false)"}},
      {"EndSession", autoAck, {"one(true)"}},
      {"CertWarning", autoAck, {"one(false)"}},
      {"BlockedFiles", autoAck, {"none"}},
      {"RemoveExistingApps", autoAck, {"one(true)"}},
      {"OkOnly", autoAck, {"none"}},
      {"Proxy", autoAck, {"proxy(false,,)"}},
      // Nobody to ask: granted only when the agent runs the client unattended.
      {"Permission", autoAck, {"pair(false,false)"}},
      {"FileDownload", autoAck, {"pair(false,false)"}},
      {"Permission", autoAck, {"pair(true,false)"}, true},
      {"FileDownload", autoAck, {"pair(true,false)"}, true},
  });
}

TEST(NotificationsEffectHandlerTest, AnswersCallWhatTheDialogKindTakes) {
  const auto proxyAnswer = [](const AppNotification& n) {
    return Effect{Effect::NotificationProxyUserPasswordAcknowledged{true, "alice", "pw", n}};
  };
  const auto permissionAnswer = [](const AppNotification& n) {
    return Effect{Effect::NotificationPermissionRequestAcknowledged{true, true, n}};
  };
  const auto downloadAnswer = [](const AppNotification& n) {
    return Effect{Effect::NotificationFileDownloadRequestAcknowledged{false, true, n}};
  };
  const auto blockedAnswer = [](const AppNotification& n) {
    return Effect{Effect::NotificationBlockedFilesAcknowledged{n}};
  };
  const auto rebootAnswer = [](const AppNotification& n) {
    return Effect{Effect::NotificationRebootOptionAcknowledged{DialogRebootOption::OnlyThisUser, n}};
  };
  expectCalls({
      {"Permission", ack, {"pair(false,false)"}},  // an acknowledgement grants nothing
      {"Proxy", ack, {"proxy(false,,)"}},
      {"OkOnly", ack, {"none"}},
      {"YesNo", ack, {}},
      {"BlockedFiles", ack, {}},
      {"YesNo", no, {"one(false)"}},
      {"EndSession", yes, {"one(true)"}},
      {"CertWarning", yes, {"one(true)"}},
      {"RemoveExistingApps", no, {"one(false)"}},
      {"FileDownload", yes, {"pair(true,false)"}},
      {"Permission", no, {"pair(false,false)"}},
      {"BlockedFiles", yes, {"none"}},
      {"Proxy", yes, {"proxy(false,,)"}},
      {"OkOnly", yes, {}},
      {"Proxy", proxyAnswer, {"proxy(true,alice,pw)"}},
      {"YesNo", proxyAnswer, {}},
      {"Permission", permissionAnswer, {"pair(true,true)"}},
      {"FileDownload", permissionAnswer, {}},  // an answer of the wrong kind calls nothing
      {"FileDownload", downloadAnswer, {"pair(false,true)"}},
      {"Permission", downloadAnswer, {}},
      {"BlockedFiles", blockedAnswer, {"none"}},
      {"OkOnly", blockedAnswer, {}},
      {"YesNo", rebootAnswer, {}},
      // Withdrawn unanswered: the certificate and the proxy prompt are refused, the rest stay silent.
      {"CertWarning", withdrawn, {"one(false)"}},
      {"Proxy", withdrawn, {"proxy(false,,)"}},
      {"YesNo", withdrawn, {}},
      {"Permission", withdrawn, {}},
  });
}

TEST(NotificationsEffectHandlerTest, LogLinesAndTheResponseTimeInWholeMilliseconds) {
  struct Case {
    const char* name;
    const char* kind;
    std::function<Effect(const AppNotification&)> effect;
    std::vector<std::string> lines;
    std::vector<std::int64_t> reported;
  };
  const std::vector<Case> cases{
      {"yes", "YesNo", yes, {"notification: the question Response(Y/N): Yes"}, {2345}},
      {"no on an OK-only dialog", "OkOnly", no, {"notification: the question Response(Y/N): No"}, {2345}},
      {"acknowledge", "OkOnly", ack, {"notification: the question"}, {}},
      {"proxy",
       "Proxy",
       [](const AppNotification& n) {
         return Effect{Effect::NotificationProxyUserPasswordAcknowledged{true, "alice", "s3cret", n}};
       },
       {"notification: the question Response(Y/N): Yes"},
       {}},
      {"reboot option",
       "YesNo",
       [](const AppNotification& n) {
         return Effect{
             Effect::NotificationRebootOptionAcknowledged{DialogRebootOption::CloseSessionAndReboot, n}};
       },
       {"notification: the question Response(DialogRebootOption): CloseSessionAndReboot"},
       {}},
      {"permission",
       "Permission",
       [](const AppNotification& n) {
         return Effect{Effect::NotificationPermissionRequestAcknowledged{true, false, n}};
       },
       {},
       {}},
      {"automatic", "YesNo", autoAck, {}, {}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    test::LogCapture capture;
    Calls calls;
    std::vector<std::int64_t> reported;
    NotificationsEffectHandler handler({
        .reportResponseTime = [&](std::int64_t ms) { reported.push_back(ms); },
        // 2.3459 s after creation: truncated, not rounded.
        .now = [] { return kCreated + std::chrono::microseconds(2345900); },
    });
    handler.handle(item.effect(withResponse(item.kind, calls)));
    // Entries reach the capture in order, shortly after: once this one is there, the handler's are too.
    Logging::shared().logger().info("Test", "end of case");
    ASSERT_TRUE(capture.waitFor("Test", "end of case"));
    std::vector<std::string> lines;
    for (const auto& entry : capture.entries()) {
      if (entry.component == "Notifications Controller") {
        EXPECT_EQ(entry.verbosity, LoggerVerbosity::info);
        lines.push_back(entry.message);
      }
    }
    EXPECT_EQ(lines, item.lines);
    EXPECT_EQ(reported, item.reported);
    for (const auto& line : lines) {
      EXPECT_EQ(line.find("alice"), std::string::npos);
      EXPECT_EQ(line.find("s3cret"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace orvanta
