#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "client/control/events/application_events.h"
#include "client/notifications/notifications_events.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/key_translator.h"
#include "client/ui/statusbar/qt/fake_session_loops.h"
#include "client/ui/statusbar/qt/session_view_model.h"

Q_IMPORT_QML_PLUGIN(Orvanta_StatusBarPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

// The session status bar as the session window shows it, on the real view models over fake loops: it
// follows the models and its buttons send the session loop's user events.
namespace orvanta {
namespace {

using test::processEventsUntil;
using E = SessionUserEvent;

template <typename Case>
std::size_t caseIndex(Case value) {
  return SessionUserEvent{std::move(value)}.value.index();
}

Viewer viewer(std::string id, std::string name) {
  Viewer v;
  v.id = std::move(id);
  v.name = std::move(name);
  return v;
}

class SessionStatusBarTest : public ::testing::Test {
 protected:
  SessionStatusBarTest() {
    test::guiApplication();
    loops = test::sharedFakeLoops();
    loops->reset();
    session.configuration.attendeeList = {{"a", viewer("a", "Ann")}};
    session.state = SessionModel::SessionState::started();
    loops->session->model.set(session);
    StreamingModel streaming;
    streaming.currentDisplayID = 5;
    loops->streaming->model.set(streaming);
  }
  ~SessionStatusBarTest() override {
    delete bar;
    window.reset();
    engine.reset();
    sessionViewModel.reset();
  }

  void show(double width = 900) {
    sessionViewModel = std::make_unique<SessionViewModel>(TheServices::shared());
    window = std::make_unique<QQuickWindow>();
    window->resize(int(width), 400);
    engine = std::make_unique<QQmlEngine>();
    setUpFoundationEngine(*engine);
    QQmlComponent component(engine.get());
    component.setData("import QtQuick\nimport Orvanta.StatusBar\nSessionStatusBar {}\n", QUrl());
    bar = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"sessionViewModel", QVariant::fromValue<QObject*>(sessionViewModel.get())}, {"width", width}}));
    ASSERT_NE(bar, nullptr) << component.errorString().toStdString();
    bar->setParentItem(window->contentItem());
    window->show();
    ASSERT_TRUE(processEventsUntil([&] { return window->isExposed(); }));
    ASSERT_TRUE(processEventsUntil([&] { return text("statusText").contains("Ann"); }));
  }

  // A part of the row now shown (the bar also keeps hidden copies for measuring).
  QQuickItem* shown(const char* name) {
    for (const char* layout : {"oneRow", "twoRowsWithPermission", "twoRowsWithoutPermission"}) {
      auto* row = bar->findChild<QQuickItem*>(layout);
      if (row && row->isVisible())
        return row->findChild<QQuickItem*>(name);
    }
    return nullptr;
  }
  QString text(const char* name) {
    auto* item = shown(name);
    return item ? item->property("text").toString() : QString();
  }
  bool visible(const char* name) {
    auto* item = shown(name);
    return item && item->isVisible();
  }
  void click(const char* name) {
    auto* item = shown(name);
    ASSERT_NE(item, nullptr) << name;
    const QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, center.toPoint());
  }
  void publish(const std::function<void(SessionModel&)>& change) {
    change(session);
    loops->session->model.set(session);
  }

  std::shared_ptr<test::FakeSessionLoops> loops;
  SessionModel session;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<SessionViewModel> sessionViewModel;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* bar = nullptr;
};

TEST_F(SessionStatusBarTest, TellsWhatIsSharedAndPausesAndResumes) {
  show();
  EXPECT_EQ(text("statusText"), "T:Sharing <b>T:Screen 1</b> T:with <b>Ann</b>");
  EXPECT_TRUE(visible("pauseButton"));
  EXPECT_FALSE(visible("stopButton"));
  EXPECT_EQ(text("pauseButton"), "T:PauseSession");
  EXPECT_FALSE(visible("recordingIcon"));
  EXPECT_FALSE(visible("reconnectIndicator"));

  click("pauseButton");
  ASSERT_TRUE(processEventsUntil([&] { return !loops->sessionEvents().empty(); }));
  EXPECT_EQ(loops->sessionEvents(), (std::vector<std::size_t>{caseIndex(E::PauseSession{})}));

  // The loop pauses: the bar says so and the button resumes.
  publish([](SessionModel& m) { m.state = SessionModel::SessionState::paused(); });
  ASSERT_TRUE(processEventsUntil([&] { return text("pauseButton") == "T:ResumeSession"; }));
  EXPECT_EQ(text("statusText"), "T:SessionPaused");
  loops->clearEvents();
  click("pauseButton");
  ASSERT_TRUE(processEventsUntil([&] { return !loops->sessionEvents().empty(); }));
  EXPECT_EQ(loops->sessionEvents(), (std::vector<std::size_t>{caseIndex(E::ResumeSession{})}));
}

TEST_F(SessionStatusBarTest, RemoteControlNamesTheTechnicianAndItsStopButtonStopsIt) {
  show();
  PermissionRequest approved;
  approved.id = "a";
  RemoteControlModel remote;
  remote.state = RemoteControlModel::RemoteControlState::started;
  loops->remoteControl->model.set(remote);
  publish([&](SessionModel& m) { m.approvedPermissionRequests = {approved}; });
  ASSERT_TRUE(processEventsUntil([&] { return visible("stopButton"); }));
  ASSERT_TRUE(processEventsUntil([&] { return text("statusText") == "<b>Ann</b> T:HasRemoteControlShort"; }));
  EXPECT_EQ(text("stopButton"), "T:ButtonStopRemote");

  click("stopButton");
  ASSERT_TRUE(processEventsUntil([&] { return !loops->sessionEvents().empty(); }));
  EXPECT_EQ(loops->sessionEvents(), (std::vector<std::size_t>{caseIndex(E::StopRemoteControl{})}));

  // The laser pointer alone: the button stops the annotation.
  loops->remoteControl->model.set(RemoteControlModel{});
  LaserPointerModel laser;
  laser.started = true;
  loops->laserPointer->model.set(laser);
  ASSERT_TRUE(processEventsUntil([&] { return text("stopButton") == "T:ButtonStopAnnotation"; }));
  loops->clearEvents();
  click("stopButton");
  ASSERT_TRUE(processEventsUntil([&] { return !loops->sessionEvents().empty(); }));
  EXPECT_EQ(loops->sessionEvents(), (std::vector<std::size_t>{caseIndex(E::StopLaserPointer{})}));
}

TEST_F(SessionStatusBarTest, ReconnectRecordingAndMissingPermissionFollowTheirModels) {
  show();
  TransportModel transport;
  transport.socketState = platform::socketio::SocketIoStatus::connecting;
  loops->transport->model.set(transport);
  ASSERT_TRUE(processEventsUntil([&] { return visible("reconnectIndicator"); }));

  publish([](SessionModel& m) {
    m.sessionData = SupportData{};
    m.sessionData->settings = SupportData::Settings{};
    m.sessionData->settings->recording = true;
  });
  ASSERT_TRUE(processEventsUntil([&] { return visible("recordingIcon"); }));

  StreamingModel denied;
  denied.hasRecordingPermissions = false;
  loops->streaming->model.set(denied);
  ASSERT_TRUE(processEventsUntil([&] { return visible("permissionText"); }));
  EXPECT_EQ(text("permissionText"), "T:ScreenPermissionRequired");
  EXPECT_FALSE(visible("statusText"));
  EXPECT_FALSE(visible("pauseButton"));
  EXPECT_FALSE(visible("iconRow"));
  EXPECT_FALSE(visible("reconnectIndicator"));
}

TEST_F(SessionStatusBarTest, PermissionHelpAndProxyDetailsAskTheirLoops) {
  show();
  TransportModel transport;
  transport.proxy = TransportModel::Proxy{"http", "proxy.local", 3128};
  loops->transport->model.set(transport);
  ASSERT_TRUE(processEventsUntil([&] { return visible("proxyButton"); }));
  click("proxyButton");
  ASSERT_TRUE(processEventsUntil([&] { return !loops->otherEvents().empty(); }));
  EXPECT_EQ(loops->otherEvents(), std::vector<std::type_index>{typeid(NotificationsExternalEvent)});

  // Screen recording missing: the button opens the help; the help's button asks for the other copies.
  loops->clearEvents();
  StreamingModel denied;
  denied.hasRecordingPermissions = false;
  loops->streaming->model.set(denied);
  ASSERT_TRUE(processEventsUntil([&] { return visible("permissionButton"); }));
  EXPECT_FALSE(visible("proxyButton"));
  // Resting the pointer on the button explains it.
  EXPECT_EQ(shown("permissionButton")->property("tooltip").toString(), "T:OpenScreenPermissionsHelp");
  click("permissionButton");
  auto* help = shown("permissionButton")->findChild<QObject*>("screenPermissionHelp");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return help->property("visible").toBool(); }));
  auto* settings = help->findChild<QQuickItem*>("openSettingsButton");
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return settings->isVisible() && settings->width() > 0; }));
  const QPointF center = settings->mapToScene(QPointF(settings->width() / 2, settings->height() / 2));
  QTest::mouseClick(settings->window(), Qt::LeftButton, {}, center.toPoint());
  ASSERT_TRUE(processEventsUntil([&] { return !loops->otherEvents().empty(); }));
  EXPECT_EQ(loops->otherEvents(), std::vector<std::type_index>{typeid(ApplicationExternalEvent)});
  EXPECT_TRUE(loops->sessionEvents().empty());
}

TEST_F(SessionStatusBarTest, NarrowBarTakesTwoRowsAndGoesBackWhenWidened) {
  show();
  EXPECT_EQ(bar->height(), 32);
  ASSERT_TRUE(processEventsUntil([&] { return bar->property("intrisicWidth").toDouble() > 0; }));
  const double natural = bar->property("intrisicWidth").toDouble();
  bar->setWidth(natural - 40);
  ASSERT_TRUE(processEventsUntil([&] { return bar->height() == 64; }));
  EXPECT_EQ(bar->property("layout").toString(), "twoRowsWithoutPermission");
  bar->setWidth(natural + 200);
  ASSERT_TRUE(processEventsUntil([&] { return bar->height() == 32; }));
  EXPECT_EQ(bar->property("layout").toString(), "oneRow");
}

// The bar was narrowed below its content and widened again while the content was short; content that then grows
// to a width the wide bar still holds stays in one row (it was weighed against the narrow width of before).
TEST_F(SessionStatusBarTest, ContentThatGrowsAfterTheBarWidenedIsWeighedAgainstItsWidthOfNow) {
  show();
  ASSERT_TRUE(processEventsUntil([&] { return bar->property("intrisicWidth").toDouble() > 0; }));
  const double shortContent = bar->property("intrisicWidth").toDouble();
  const auto name = [&](const std::string& shown) {
    publish([&](SessionModel& s) { s.configuration.attendeeList = {{"a", viewer("a", shown)}}; });
  };
  const std::string longName = "Annabelle Maximiliana Featherstonehaugh-Worthington";
  name(longName);
  ASSERT_TRUE(
      processEventsUntil([&] { return bar->property("intrisicWidth").toDouble() > shortContent + 100; }));
  const double longContent = bar->property("intrisicWidth").toDouble();

  bar->setWidth(longContent - 40);
  ASSERT_TRUE(processEventsUntil([&] { return bar->height() == 64; }));
  name("Ann");
  ASSERT_TRUE(processEventsUntil([&] { return bar->height() == 32; }));
  bar->setWidth(longContent + 100);
  name(longName);
  ASSERT_TRUE(processEventsUntil([&] { return bar->property("intrisicWidth").toDouble() == longContent; }));
  // The reweighing is posted to the next turns of the event loop.
  for (int turn = 0; turn < 5; ++turn)
    QCoreApplication::processEvents();
  EXPECT_EQ(bar->height(), 32);
  EXPECT_EQ(bar->property("layout").toString().toStdString(), "oneRow");
}

}  // namespace
}  // namespace orvanta
