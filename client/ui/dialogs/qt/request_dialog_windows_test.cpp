// The request windows with the dialogs' content, offscreen: a technician's permission request opens a window
// showing the permission alert of its kind and a certificate warning the certificate dialog; what the user
// presses there reaches the question's answer path.

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/qt/qt_main_queue.h"
#include "client/ui/dialogs/qt/dialogs_qt_test_support.h"
#include "client/ui/dialogs/qt/request_windows_binding.h"
#include "client/ui/dialogs/views/dialog_rules_object.h"
#include "client/ui/dialogs/views/dialog_view_models.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/qt_request_window_host.h"
#include "client/ui/foundation/qt/qt_window_system.h"

Q_IMPORT_QML_PLUGIN(Orvanta_DialogsPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FileTransferPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_UpdatePlugin)

namespace orvanta {
namespace {

using External = NotificationsExternalEvent;
using test::processEventsUntil;

QQuickItem* child(QQuickView& view, const char* name) {
  return view.rootObject() ? view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
}

QQuickItem* visualChild(QQuickItem* item, const char* name) {
  if (!item)
    return nullptr;
  if (item->objectName() == QLatin1String(name))
    return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = visualChild(child, name))
      return found;
  return nullptr;
}

void click(QQuickView& view, QQuickItem* item) {
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  QCoreApplication::processEvents();
}

TEST(RequestDialogWindowsTest, EachAlertTypeShowsItsOwnPermissionAlert) {
  // Named case by case: the request view's and the dialogs' numbering are kept apart on purpose.
  struct Case {
    RequestView::AlertType from;
    PermissionAlertType alert;
    DialogRulesObject::AlertType inQml;
  } cases[] = {
      {RequestView::AlertType::kUnknown, PermissionAlertType::unknown, DialogRulesObject::Unknown},
      {RequestView::AlertType::kLaserPointer, PermissionAlertType::lp, DialogRulesObject::LaserPointer},
      {RequestView::AlertType::kRemoteControl, PermissionAlertType::rc, DialogRulesObject::RemoteControl},
      {RequestView::AlertType::kPrivacyCurtain, PermissionAlertType::pc, DialogRulesObject::PrivacyCurtain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    EXPECT_EQ(permissionAlertTypeOf(c.from), c.alert);
    RequestView view;
    view.alertType = c.from;
    EXPECT_EQ(requestDialogContent().properties(RequestNotification{}, view).value("alertType"),
              QVariant(int(c.inQml)));
  }
}

class RequestDialogWindowsViewTest : public testing::Test {
 protected:
  RequestDialogWindowsViewTest() {
    setUpFoundationEngine(engine_);
    DialogViewModels::setServices(registry_.services);
  }
  ~RequestDialogWindowsViewTest() override { DialogViewModels::setServices(nullptr); }

  // Before the loops and the engine.
  QGuiApplication& application_ = test::dialogsQtTestApplication();
  test::Registry registry_;
  test::Answers answers_;
  QtWindowSystem windows_;
  QQmlEngine engine_;

  // The request windows of the fixture's registry, with the window utility that knows the newest of them.
  struct Shown {
    explicit Shown(RequestDialogWindowsViewTest& test)
        : utility({test.windows_, QtMainQueue::shared(), [] { return std::optional<std::string>("Orvanta"); },
                   [this] { return made ? made->requestWindows().newest() : std::nullopt; }}),
          requestWindows(test.registry_.services,
                         test.windows_,
                         utility,
                         test.engine_,
                         [](const std::string& key) { return "L:" + key; }) {
      made = &requestWindows;
    }
    RequestDialogWindows* made = nullptr;
    WindowUtility utility;
    RequestDialogWindows requestWindows;
  };
};

TEST_F(RequestDialogWindowsViewTest, APermissionRequestIsAnsweredInThePermissionAlertOfItsKind) {
  struct Case {
    const char* name;
    NotificationPermissionRequestType type;
    const char* header;
    // Pressed in order.
    std::vector<const char*> presses;
    const char* answer;
  } cases[] = {
      {"laser pointer, from now on",
       NotificationPermissionRequestType::laserPointer,
       "T:LaserPointerRequestHeader",
       {"alwaysAllow", "allowButton"},
       "allow always"},
      {"remote control",
       NotificationPermissionRequestType::remoteControl,
       "T:RemoteControlRequestHeader",
       {"allowButton"},
       "allow"},
      {"privacy curtain refused",
       NotificationPermissionRequestType::privacyCurtain,
       "T:PrivacyCurtainConsentDialogHeader",
       {"denyButton"},
       "deny"},
  };
  Shown shown(*this);
  RequestDialogWindows& requestWindows = shown.requestWindows;
  RequestWindowsBinding& binding = requestWindows.binding();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t answered = answers_.get().size();
    registry_.ask(External{External::RequestPermission{
        "Sam", "Sam asks", c.type, [this](bool allow, bool always) {
          answers_.add(std::string(allow ? "allow" : "deny") + (always ? " always" : ""));
        }}});
    ASSERT_TRUE(processEventsUntil([&] { return binding.viewModel().requests().size() == 1; }));
    const std::string id = binding.viewModel().requests()[0].id;
    ASSERT_TRUE(binding.manager().hasWindow(id));
    QQuickView* window = requestWindows.host().view(*requestWindows.requestWindows().newest());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(processEventsUntil([&] { return child(*window, "header") != nullptr; }));
    EXPECT_EQ(child(*window, "header")->property("text").toString().toStdString(), c.header);
    EXPECT_TRUE(child(*window, "alertMessage")->property("text").toString().startsWith("Sam "));

    for (const char* press : c.presses) {
      // The remote-control alert's Allow comes once its view model has asked whether input is allowed.
      ASSERT_TRUE(processEventsUntil([&] { return child(*window, press) != nullptr; })) << press;
      click(*window, child(*window, press));
    }
    ASSERT_TRUE(processEventsUntil([&] { return answers_.get().size() == answered + 1; }));
    EXPECT_EQ(answers_.get().back(), c.answer);
    EXPECT_FALSE(binding.manager().hasWindow(id));
    ASSERT_TRUE(processEventsUntil([&] { return binding.viewModel().requests().empty(); }));
  }
}

TEST_F(RequestDialogWindowsViewTest, ACertificateWarningIsTheCertificateDialogThatContinuesOnlyOnceTrusted) {
  std::vector<RequestAnswer> answers;
  QtRequestWindowHost host(
      windows_, engine_, [] { return std::nullopt; }, nullptr);
  host.setContentSource(requestDialogContent());
  host.setAnswerHandler([&](const RequestAnswer& answer) { answers.push_back(answer); });
  RequestNotification notification;
  notification.id = "C1";
  notification.dialog = RequestNotification::Dialog::kCertWarning;
  notification.description = "Untrusted issuer";
  RequestView view;
  view.dialog = RequestNotification::Dialog::kCertWarning;
  const WindowId id = host.open(notification, view, {480, 360});
  QQuickView* window = host.view(id);
  ASSERT_NE(window, nullptr);
  window->show();
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(processEventsUntil([&] { return child(*window, "acceptCertificate") != nullptr; }));

  QQuickItem* proceed = child(*window, "continueButton");
  ASSERT_NE(proceed, nullptr);
  click(*window, proceed);
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_TRUE(answers.empty());  // not trusted yet
  click(*window, child(*window, "acceptCertificate"));
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (RequestAnswer{RequestAnswer::Kind::kYesNo, true, false, "C1"}));
  host.close(id);
}

TEST_F(RequestDialogWindowsViewTest, TheRemovalOfEarlierCopiesListsItsFoldersAndAnswersRemove) {
  std::vector<RequestAnswer> answers;
  QtRequestWindowHost host(
      windows_, engine_, [] { return std::nullopt; }, nullptr);
  host.setContentSource(requestDialogContent());
  host.setAnswerHandler([&](const RequestAnswer& answer) { answers.push_back(answer); });
  RequestNotification notification;
  notification.id = "R1";
  notification.dialog = RequestNotification::Dialog::kRemoveExistingApps;
  notification.description = "Earlier copies were found";
  notification.paths = {"/opt/old copy", "/home/user/<b>bold</b>"};
  RequestView view;
  view.dialog = RequestNotification::Dialog::kRemoveExistingApps;
  const WindowId id = host.open(notification, view, {480, 360});
  QQuickView* window = host.view(id);
  ASSERT_NE(window, nullptr);
  window->show();
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // A Repeater's rows are visual children only, so they are looked up through the item tree.
  ASSERT_TRUE(
      processEventsUntil([&] { return visualChild(window->rootObject(), "removeButton") != nullptr; }));
  EXPECT_NE(visualChild(window->rootObject(), "pathRow0"), nullptr);
  EXPECT_NE(visualChild(window->rootObject(), "pathRow1"), nullptr);
  EXPECT_EQ(visualChild(window->rootObject(), "pathRow2"), nullptr);

  click(*window, visualChild(window->rootObject(), "removeButton"));
  ASSERT_TRUE(processEventsUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers[0], (RequestAnswer{RequestAnswer::Kind::kYesNo, true, false, "R1"}));
  host.close(id);
}

// Whether `item` shows whole in its window: inside the window and inside every ancestor that clips it.
testing::AssertionResult shownWhole(QQuickView& window, QQuickItem* item) {
  if (!item)
    return testing::AssertionFailure() << "no such item";
  const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  const auto describe = [](const QRectF& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) +
           "," + std::to_string(r.y());
  };
  const QRectF shown(0, 0, window.width(), window.height());
  if (!shown.contains(rect))
    return testing::AssertionFailure() << describe(rect) << " lies outside the window of " << describe(shown);
  for (QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
    if (!above->clip())
      continue;
    const QRectF clip = above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
    if (!clip.contains(rect))
      return testing::AssertionFailure()
             << describe(rect) << " is cut by " << above->metaObject()->className() << " "
             << above->objectName().toStdString() << " of " << describe(clip);
  }
  return testing::AssertionSuccess();
}

// Every request dialog with more than its window's usual 480 x 360 holds: long texts, many and long rows. The
// window grows to the content or the content scrolls its lists, but the answer buttons always show whole.
TEST_F(RequestDialogWindowsViewTest, EveryAnswerButtonShowsWholeHoweverLongTheContent) {
  const std::string longText =
      "A reason that goes on and on to say why this one file may not be sent to the other side of the "
      "session";
  QVariantList blocked;
  QVariantList offered;
  QStringList paths;
  for (int i = 0; i < 14; ++i) {
    const QString name = QString::fromStdString(std::string(90, 'n') + std::to_string(i) + ".txt");
    blocked.append(QVariantMap{{QStringLiteral("id"), QString::number(i)},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("reason"), QString::fromStdString(longText)}});
    offered.append(
        QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("sizeText"), QStringLiteral("2.5 MB")}});
    paths.append(QStringLiteral("/home/someone/a/folder/deep/down/in/the/tree/") + name);
  }
  const std::string description =
      "These files cannot be sent to the technician, for the reasons given beside each of them in the list";
  using Dialog = RequestNotification::Dialog;
  struct Case {
    const char* name;
    Dialog dialog;
    std::vector<const char*> buttons;
    // A text that does not scroll and must end above the buttons; none where the text scrolls.
    const char* text = nullptr;
  } cases[] = {
      {"blocked files", Dialog::kBlockedFiles, {"blockedOkButton"}},
      {"file download", Dialog::kFileDownload, {"downloadCancelButton", "downloadAcceptButton"}},
      {"certificate warning", Dialog::kCertWarning, {"cancelButton", "continueButton"}},
      {"earlier copies", Dialog::kRemoveExistingApps, {"cancelButton", "removeButton"}},
      {"permission", Dialog::kPermissionRequest, {"denyButton", "allowButton"}},
      {"yes or no", Dialog::kYesNo, {"noButton", "yesButton"}, "questionText"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QtRequestWindowHost host(
        windows_, engine_, [] { return std::nullopt; }, nullptr);
    QtRequestWindowHost::ContentSource content = requestDialogContent();
    content.properties = [&, base = content.properties](const RequestNotification& n, const RequestView& v) {
      QVariantMap properties = base(n, v);
      properties.insert(QStringLiteral("blockedFiles"), blocked);
      properties.insert(QStringLiteral("files"), offered);
      properties.insert(QStringLiteral("paths"), paths);
      return properties;
    };
    host.setContentSource(content);
    RequestNotification notification;
    notification.id = c.name;
    notification.dialog = c.dialog;
    notification.description = description + ". " + longText + ". " + longText + ".";
    notification.requestor = "Ada Technician of the support team with a rather long name";
    RequestView view;
    view.dialog = c.dialog;
    view.userName = *notification.requestor;
    const WindowId id = host.open(notification, view, RequestWindowManager::kWindowSize);
    QQuickView* window = host.view(id);
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (const char* button : c.buttons) {
      ASSERT_TRUE(processEventsUntil([&] { return visualChild(window->rootObject(), button) != nullptr; }))
          << button;
      // Layouts settle over a few frames.
      QTest::qWait(50);
      QQuickItem* shown = visualChild(window->rootObject(), button);
      EXPECT_TRUE(shownWhole(*window, shown)) << button;
      if (QQuickItem* text = c.text ? visualChild(window->rootObject(), c.text) : nullptr; text && shown) {
        EXPECT_LE(text->mapToScene(QPointF(0, text->height())).y(), shown->mapToScene(QPointF(0, 0)).y())
            << c.text << " runs under " << button;
      }
    }
    host.close(id);
  }
}

// A dialog whose content grows once its window is on screen (more refused files) takes its window with it,
// which keeps its centre.
TEST_F(RequestDialogWindowsViewTest, AShownWindowGrowsWithItsContentAroundItsCentre) {
  QtRequestWindowHost host(
      windows_, engine_, [] { return std::nullopt; }, nullptr);
  host.setContentSource(requestDialogContent());
  RequestNotification notification;
  notification.id = "B1";
  notification.dialog = RequestNotification::Dialog::kBlockedFiles;
  notification.description = "These files cannot be sent";
  RequestView view;
  view.dialog = notification.dialog;
  const WindowId id = host.open(notification, view, RequestWindowManager::kWindowSize);
  QQuickView* window = host.view(id);
  ASSERT_NE(window, nullptr);
  window->setPosition(300, 200);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QPoint centre = window->geometry().center();
  const int before = window->height();

  QVariantList blocked;
  for (int i = 0; i < 20; ++i)
    blocked.append(QVariantMap{{QStringLiteral("id"), QString::number(i)},
                               {QStringLiteral("name"), QStringLiteral("file %1.exe").arg(i)},
                               {QStringLiteral("reason"), QStringLiteral("This file type may not be sent")}});
  window->rootObject()->setProperty("blockedFiles", blocked);
  ASSERT_TRUE(processEventsUntil([&] { return window->height() > before; })) << window->height();
  EXPECT_NEAR(window->geometry().center().y(), centre.y(), 1);
  EXPECT_NEAR(window->geometry().center().x(), centre.x(), 1);
  QTest::qWait(50);
  EXPECT_TRUE(shownWhole(*window, visualChild(window->rootObject(), "blockedOkButton")));
  host.close(id);
}

// The notice of refused uploads is a request window: it lists each refused file with its reason, and OK
// acknowledges it.
TEST_F(RequestDialogWindowsViewTest, RefusedUploadsAreListedWithTheirReasonsInARequestWindow) {
  Shown shown(*this);
  RequestDialogWindows& requestWindows = shown.requestWindows;
  RequestWindowsBinding& binding = requestWindows.binding();

  FileItem big;
  big.name = "backup.zip";
  FileItem script;
  script.name = "setup.exe";
  registry_.ask(External{External::ShowBlockedFiles{
      "These files cannot be sent",
      {BlockedFileItem{"b1", big, BlockFileReason{BlockFileReason::Kind::sizeTooLarge, 2'000'000'000}},
       BlockedFileItem{"b2", script, BlockFileReason{BlockFileReason::Kind::extensionNotAllowed, 0}}},
      AppNotification::NotificationType::information,
      [this] { answers_.add("acknowledged"); }}});
  ASSERT_TRUE(processEventsUntil([&] { return binding.viewModel().requests().size() == 1; }));
  QQuickView* window = requestWindows.host().view(*requestWindows.requestWindows().newest());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(processEventsUntil([&] { return child(*window, "blockedTable") != nullptr; }));
  EXPECT_EQ(child(*window, "blockedTitle")->property("text").toString(), "These files cannot be sent");
  EXPECT_EQ(child(*window, "blockedTable")->property("count").toInt(), 2);
  const QVariantList rows = window->rootObject()->property("blockedFiles").toList();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap().value("name").toString(), "backup.zip");
  EXPECT_EQ(rows[1].toMap().value("name").toString(), "setup.exe");
  EXPECT_NE(rows[0].toMap().value("reason"), rows[1].toMap().value("reason"));

  click(*window, child(*window, "blockedOkButton"));
  ASSERT_TRUE(processEventsUntil([&] { return answers_.get().size() == 1; }));
  EXPECT_EQ(answers_.get()[0], "acknowledged");
  ASSERT_TRUE(processEventsUntil([&] { return binding.viewModel().requests().empty(); }));
}

}  // namespace
}  // namespace orvanta
