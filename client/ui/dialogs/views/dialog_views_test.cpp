// The notification dialogs, the permission alert and the About box, shown offscreen: the keys and buttons
// give the answers their hosts pass on, and what each dialog must not do (answer without the certificate
// box, let typed credentials out on Cancel) it does not.

#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "client/ui/dialogs/views/about_view_model.h"
#include "client/ui/dialogs/views/dialog_view_models.h"
#include "client/ui/dialogs/views/end_session_view_model.h"
#include "client/ui/dialogs/views/fake_view_loops.h"
#include "client/ui/dialogs/views/view_test_support.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/remote_control/remote_control_view_model.h"
#include "client/update/fake_updater_object.h"

Q_IMPORT_QML_PLUGIN(Orvanta_DialogsPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace orvanta {
namespace {

using test::processEventsUntil;
using test::ShownView;

class DialogViewsTest : public testing::Test {
 protected:
  DialogViewsTest() {
    test::viewTestApplication();
    services_ = test::FakeViewLoops::registryOf(loops_);
    DialogViewModels::setServices(services_);
  }
  ~DialogViewsTest() override {
    DialogViewModels::setServices(nullptr);
    services_->dispose();
  }

  std::shared_ptr<test::FakeViewLoops> loops_ = std::make_shared<test::FakeViewLoops>();
  std::shared_ptr<TheServices> services_;
};

TEST_F(DialogViewsTest, TheProxyPromptReturnsTheTypedCredentialsOnSaveAndNothingOnCancel) {
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    Qt::Key key;  // Qt::Key_unknown: the button is clicked
    const char* button;
    bool ok;
    QString answeredUser;
    QString answeredPassword;
  } cases[] = {
      {"Return saves", "alice", "s3 cret ", Qt::Key_Return, nullptr, true, "alice", "s3 cret "},
      {"the keypad's Enter saves", "alice", "secret", Qt::Key_Enter, nullptr, true, "alice", "secret"},
      {"Save with empty fields", "", "", Qt::Key_unknown, "saveButton", true, "", ""},
      {"Escape cancels", "alice", "secret", Qt::Key_Escape, nullptr, false, "", ""},
      {"Cancel after typing", "alice", "secret", Qt::Key_unknown, "cancelButton", false, "", ""},
  };
  for (const auto& c : cases) {
    ShownView view("ProxyUserPasswordPrompt", {{"message", "Enter proxy password for proxy.example:3128"}});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    QSignalSpy answers(view.root(), SIGNAL(answered(bool, QString, QString)));
    auto* user = view.child("userField");
    auto* password = view.child("passwordField");
    EXPECT_EQ(password->property("echoMode").toInt(), 2) << "the password is never shown";  // Password
    user->forceActiveFocus();
    view.type(c.user);
    password->forceActiveFocus();
    view.type(c.password);
    EXPECT_EQ(password->property("text").toString(), c.password);
    if (c.button)
      view.click(view.child(c.button));
    else
      view.key(c.key);
    ASSERT_EQ(answers.size(), 1) << c.name;
    EXPECT_EQ(answers[0][0].toBool(), c.ok) << c.name;
    EXPECT_EQ(answers[0][1].toString(), c.answeredUser) << c.name;
    EXPECT_EQ(answers[0][2].toString(), c.answeredPassword) << c.name;
    // Nothing typed stays in the prompt after the answer.
    EXPECT_EQ(password->property("text").toString(), "") << c.name;
  }
}

TEST_F(DialogViewsTest, YesIsReturnAndNoIsEscapeWhateverTheDefault) {
  for (bool defaultYes : {true, false}) {
    ShownView view("YesNoView", {{"message", "Retry?"}, {"defaultYes", defaultYes}}, {360, 270});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    QSignalSpy answers(view.root(), SIGNAL(answered(bool)));
    view.key(Qt::Key_Return);
    view.key(Qt::Key_Escape);
    view.click(view.child("noButton"));
    ASSERT_EQ(answers.size(), 3);
    EXPECT_TRUE(answers[0][0].toBool());
    EXPECT_FALSE(answers[1][0].toBool());
    EXPECT_FALSE(answers[2][0].toBool());
    // 360 x 270: the lower panel is 108 high.
    EXPECT_DOUBLE_EQ(view.child("lowerPanel")->height(), 108);
    EXPECT_DOUBLE_EQ(view.child("upperPanel")->height(), 162);
  }
}

TEST_F(DialogViewsTest, AnInformationIsAcknowledgedByOkReturnAndEscapeOnly) {
  ShownView view("InfoView", {{"message", "The code is not valid."}, {"notificationType", 1}}, {360, 270});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  QSignalSpy acknowledged(view.root(), SIGNAL(acknowledged()));
  view.key(Qt::Key_A);
  view.key(Qt::Key_Space);
  EXPECT_EQ(acknowledged.size(), 0);
  view.key(Qt::Key_Return);
  view.key(Qt::Key_Escape);
  view.click(view.child("okButton"));
  EXPECT_EQ(acknowledged.size(), 3);
  EXPECT_EQ(view.property("symbol").toString(), "multiply.circle");
}

// A message of more lines than the usual 270 points hold makes the dialog taller: shown at the height it asks
// for, every line of it lies in the upper panel, above the buttons (a longer translation was cut there).
TEST_F(DialogViewsTest, AnInformationTallerThanTheDialogMakesItTallerAndKeepsEveryLineAboveTheButtons) {
  const QString longMessage = QString("A sentence of the message that wraps in the dialog. ").repeated(9);
  for (const QString& message : {QString("The code is not valid."), longMessage}) {
    ShownView view("InfoView", {{"message", message}}, {360, 270});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    const double wanted = view.root()->implicitHeight();
    if (message == longMessage)
      EXPECT_GT(wanted, 270);
    else
      EXPECT_DOUBLE_EQ(wanted, 270);
    view.window()->resize(360, static_cast<int>(wanted));
    processEventsUntil([&] { return view.root()->height() == wanted; });
    const QQuickItem* text = view.child("message");
    const QQuickItem* lower = view.child("lowerPanel");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(lower, nullptr);
    const double textBottom = text->mapToScene({0, text->height()}).y();
    EXPECT_LE(textBottom, lower->y()) << message.size() << " characters";
    EXPECT_GE(text->mapToScene({0, 0}).y(), 0);
  }
}

TEST_F(DialogViewsTest, TheEndSessionBoxShowsTheSessionsChoiceAndSendsEachChangeButNotTheAnswer) {
  SessionModel session;
  session.fileDeletionPolicy = false;
  loops_->session->model.set(session);
  EndSessionViewModel viewModel(services_);
  ShownView view("EndSessionView",
                 {{"message", "End?"},
                  {"showDeleteCheckbox", true},
                  {"sessionViewModel", QVariant::fromValue<QObject*>(&viewModel)}},
                 {360, 270});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  auto* box = view.child("DeleteDownloadedFilesCheckbox");
  ASSERT_TRUE(processEventsUntil([&] { return !box->property("checked").toBool(); }));
  EXPECT_DOUBLE_EQ(view.child("lowerPanel")->height(), 121.5);

  view.click(box);
  view.click(box);
  QSignalSpy answers(view.root(), SIGNAL(answered(bool)));
  view.key(Qt::Key_Return);
  view.key(Qt::Key_Escape);
  const auto sent = loops_->sentOf<SessionUserEvent>();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(std::get<SessionUserEvent::UpdateFileDeletePolicy>(sent[0].value).value);
  EXPECT_FALSE(std::get<SessionUserEvent::UpdateFileDeletePolicy>(sent[1].value).value);
  ASSERT_EQ(answers.size(), 2);
  EXPECT_TRUE(answers[0][0].toBool());
  EXPECT_FALSE(answers[1][0].toBool());

  // The session loop's later value shows in the box.
  session.fileDeletionPolicy = true;
  loops_->session->model.set(session);
  EXPECT_TRUE(processEventsUntil([&] { return box->property("checked").toBool(); }));
}

TEST_F(DialogViewsTest, WithoutTheBoxTheEndSessionDialogSendsNothingToTheSession) {
  ShownView view("EndSessionView", {{"message", "End?"}, {"showDeleteCheckbox", false}}, {360, 270});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  EXPECT_FALSE(view.child("DeleteDownloadedFilesCheckbox")->isVisible());
  EXPECT_DOUBLE_EQ(view.child("lowerPanel")->height(), 108);
  view.click(view.child("EndSessionButton"));
  EXPECT_TRUE(loops_->sentOf<SessionUserEvent>().empty());
}

TEST_F(DialogViewsTest, ContinueAnswersOnlyWhileTheCertificateIsAccepted) {
  ShownView view("CertWarningView", {{"message", "Untrusted"}}, {480, 400});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  QSignalSpy answers(view.root(), SIGNAL(answered(bool)));
  auto* proceed = view.child("continueButton");
  view.key(Qt::Key_Return);
  view.click(proceed);
  proceed->forceActiveFocus();
  view.key(Qt::Key_Space);
  EXPECT_EQ(answers.size(), 0);
  EXPECT_FALSE(proceed->isEnabled());

  auto* box = view.child("acceptCertificate");
  view.click(box);
  EXPECT_TRUE(proceed->isEnabled());
  view.click(box);
  EXPECT_FALSE(proceed->isEnabled());
  view.key(Qt::Key_Escape);
  ASSERT_EQ(answers.size(), 1);
  EXPECT_FALSE(answers[0][0].toBool());

  view.click(box);
  view.key(Qt::Key_Return);
  ASSERT_EQ(answers.size(), 2);
  EXPECT_TRUE(answers[1][0].toBool());
}

TEST_F(DialogViewsTest,
       PermissionAlertsAnswerWithTheirBoxAndARemoteControlAlertWithoutPermissionOpensSettings) {
  {
    // Input may not be injected yet: the warning row and the settings button. The button's view model asks
    // again every 2.0 s; the alert's asked once.
    bool trusted = false;
    RemoteControlViewModel alertViewModel(services_, false, [&] { return trusted; });
    RemoteControlViewModel buttonViewModel(services_, true, [&] { return trusted; });
    alertViewModel.refreshAccessibilityStatus();
    ShownView view("PermissionAlertView",
                   {{"alertType", 2},
                    {"userName", "Sam"},
                    {"alertViewModel", QVariant::fromValue<QObject*>(&alertViewModel)},
                    {"buttonViewModel", QVariant::fromValue<QObject*>(&buttonViewModel)}});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    QSignalSpy answers(view.root(), SIGNAL(answered(bool, bool)));
    QSignalSpy settings(view.root(), SIGNAL(openAccessibilitySettings()));
    EXPECT_TRUE(view.child("accessibilityWarning")->isVisible());
    ASSERT_NE(view.child("settingsButton"), nullptr);
    EXPECT_EQ(view.child("alertMessage")->property("text").toString(), "Sam T:RemoteControlRequest");
    view.key(Qt::Key_Return);
    EXPECT_EQ(settings.size(), 1);
    EXPECT_EQ(answers.size(), 0);
    EXPECT_EQ(loops_->sentOf<RemoteControlUserEvent>().size(), 1u);  // the settings are asked for
    view.click(view.child("alwaysAllow"));
    view.key(Qt::Key_Escape);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(answers[0][0].toBool());
    EXPECT_TRUE(answers[0][1].toBool());
    // Granted meanwhile: within one polling interval the right-hand button becomes Allow; the row stays.
    trusted = true;
    ASSERT_TRUE(
        processEventsUntil([&] { return view.child("allowButton") != nullptr; }, std::chrono::seconds(4)));
    EXPECT_TRUE(view.child("accessibilityWarning")->isVisible());
    view.key(Qt::Key_Return);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_TRUE(answers[1][0].toBool());
    EXPECT_TRUE(answers[1][1].toBool());
  }
  {
    ShownView view("PermissionAlertView", {{"alertType", 3}});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    QSignalSpy answers(view.root(), SIGNAL(answered(bool, bool)));
    EXPECT_FALSE(view.child("alwaysAllow")->isVisible());
    EXPECT_TRUE(view.child("alertMessage")->property("text").toString().startsWith("User "));
    view.click(view.child("allowButton"));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0][0].toBool());
    EXPECT_FALSE(answers[0][1].toBool());
  }
}

TEST_F(DialogViewsTest, TheLaserPointerAlertNamesTheWhiteboardWhileTheSessionAllowsIt) {
  for (bool whiteboard : {false, true}) {
    SessionModel session;
    session.sessionConfig = SupportConfig{};
    session.sessionConfig->sessionFeatures.whiteboard = whiteboard;
    loops_->session->model.set(session);
    ShownView view("PermissionAlertView", {{"alertType", 1}, {"userName", "Sam"}});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    EXPECT_EQ(view.child("header")->property("text").toString(),
              whiteboard ? "T:LaserPointerAndWhiteboardRequestHeader" : "T:LaserPointerRequestHeader");
  }
}

TEST_F(DialogViewsTest, ARequestWindowShowsTheDialogOfItsKindAndAnswersThroughOneSignal) {
  struct Case {
    const char* name;
    QVariantMap properties;
    // Keys pressed in order; each answer as "result always".
    std::vector<Qt::Key> keys;
    std::vector<std::string> answers;
    const char* shows;
  } cases[] = {
      {"remote control",
       {{"dialogKind", "PermissionRequest"}, {"alertType", 2}, {"userName", "T:Agent"}},
       {Qt::Key_Return},
       {"1 0"},
       "alertMessage"},
      {"privacy curtain denied",
       {{"dialogKind", "PermissionRequest"}, {"alertType", 3}, {"userName", "Sam"}},
       {Qt::Key_Escape},
       {"0 0"},
       "alertMessage"},
      {"certificate: Return alone does not trust it",
       {{"dialogKind", "CertWarning"}, {"description", "Bad"}},
       {Qt::Key_Return, Qt::Key_Escape},
       {"0 0"},
       "acceptCertificate"},
  };
  for (const auto& c : cases) {
    ShownView view("RequestDialogView", c.properties, {480, 360});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return view.child(c.shows) != nullptr; })) << c.name;
    QSignalSpy answers(view.root(), SIGNAL(answered(bool, bool)));
    for (Qt::Key key : c.keys)
      view.key(key);
    std::vector<std::string> given;
    for (const auto& answer : answers)
      given.push_back(std::to_string(answer[0].toBool()) + " " + std::to_string(answer[1].toBool()));
    EXPECT_EQ(given, c.answers) << c.name;
  }
}

TEST_F(DialogViewsTest, TheAboutBoxLoadsAndWritesTheAutomaticChecksAndChecksOnReturn) {
  auto updater = std::make_shared<FakeUpdaterObject>();
  updater->setAutomaticallyChecksForUpdates(true);
  int checks = 0;
  std::vector<std::string> briefLines;
  for (bool inAgent : {false, true}) {
    AboutViewModel::Options options;
    options.productName = "Orvanta";
    options.version = "1.2";
    options.build = "7";
    options.usedInTarsel = inAgent;
    options.updaterObject = [updater] { return updater; };
    options.checkForUpdates = [&] { ++checks; };
    options.logBrief = [&](std::string_view component, const BrieflogEvent& event) {
      briefLines.push_back(std::string(component) + " " + event.description());
    };
    AboutViewModel viewModel(options);
    ShownView view("AboutBox", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}}, {400, 300});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    EXPECT_EQ(view.child("productName")->property("text").toString(), "Orvanta");
    EXPECT_EQ(view.child("versionLine")->property("text").toString(), "T:AboutVersion 1.2 (7)");
    EXPECT_EQ(viewModel.versionAccessibilityLabel(), "T:AboutVersion 1.2 T:BuildNumber 7");
    if (inAgent) {
      EXPECT_FALSE(view.child("updateControls")->isVisible());
      view.key(Qt::Key_Return);
      EXPECT_EQ(checks, 1);
      continue;
    }
    auto* box = view.child("autoCheckForUpdates");
    EXPECT_TRUE(box->property("checked").toBool());
    view.click(box);
    EXPECT_FALSE(updater->automaticallyChecksForUpdates());
    EXPECT_EQ(briefLines, std::vector<std::string>{"AboutViewModel changedUpdateSettings"});
    view.key(Qt::Key_Return);
    EXPECT_EQ(checks, 1);
  }
}

// Without a window manager there is no title bar: the box's own Close button and Escape close its window,
// in the agent's copy as well, and neither runs the update check.
TEST_F(DialogViewsTest, TheAboutBoxClosesItsWindowByItsButtonAndByEscape) {
  auto updater = std::make_shared<FakeUpdaterObject>();
  for (bool inAgent : {false, true}) {
    for (bool byKey : {false, true}) {
      SCOPED_TRACE(std::string(inAgent ? "inside the agent, " : "") + (byKey ? "Escape" : "the button"));
      int checks = 0;
      AboutViewModel::Options options;
      options.productName = "Orvanta";
      options.usedInTarsel = inAgent;
      options.updaterObject = [updater] { return updater; };
      options.checkForUpdates = [&] { ++checks; };
      AboutViewModel viewModel(options);
      ShownView view("AboutBox", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}}, {400, 300});
      ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
      auto* close = view.child("aboutClose");
      ASSERT_NE(close, nullptr);
      EXPECT_TRUE(close->isVisible());
      EXPECT_EQ(close->property("label").toString(), "T:AboutBoxClose");
      // Inside the box, clear of the product lines and the update controls.
      const QRectF area = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
      EXPECT_TRUE(QRectF(0, 0, 400, 300).contains(area)) << area.x() << "," << area.y();
      if (byKey)
        view.key(Qt::Key_Escape);
      else
        view.click(close);
      EXPECT_TRUE(processEventsUntil([&] { return !view.window()->isVisible(); }));
      EXPECT_EQ(checks, 0);
    }
  }
}

}  // namespace
}  // namespace orvanta
