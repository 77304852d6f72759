#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/statusbar/qt/fake_session_loops.h"
#include "client/ui/statusbar/qt/session_view_model.h"

// The home pane on the real session and brief-log view models over fake loops.
namespace orvanta {
namespace {

using test::processEventsUntil;

class HomeViewTest : public ::testing::Test {
 protected:
  HomeViewTest() {
    test::guiApplication();
    loops = test::sharedFakeLoops();
    loops->reset();
  }
  ~HomeViewTest() override {
    delete home;
    window.reset();
    engine.reset();
    sessionViewModel.reset();
  }

  void publish(bool chat, SessionModel::SessionState state) {
    SessionModel model;
    model.state = state;
    model.statusMessages = {"10:00:00.000 first", "10:00:01.000 newest"};
    if (chat) {
      model.sessionData = SupportData{};
      model.sessionData->config = SupportData::Config{};
      model.sessionData->config->sessionfeatures = SupportData::Config::Sessionfeatures{};
      model.sessionData->config->sessionfeatures->chat = true;
    }
    loops->session->model.set(model);
  }

  void show(bool fakeChat = true) {
    sessionViewModel = std::make_unique<SessionViewModel>(TheServices::shared());
    window = std::make_unique<QQuickWindow>();
    window->resize(400, 450);
    engine = std::make_unique<QQmlEngine>();
    setUpFoundationEngine(*engine);
    QQmlComponent component(engine.get());
    // The fake pane stands for the chat module's, so the tests see only the home view's own rules.
    const char* fake = "chatPane: Component { Rectangle { objectName: \"fakeChat\" } }";
    component.setData(
        QByteArray("import QtQuick\nimport Orvanta.StatusBar\nHomeView { width: 400; height: 450; ") +
            (fakeChat ? fake : "") + " }\n",
        QUrl());
    home = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"sessionViewModel", QVariant::fromValue<QObject*>(sessionViewModel.get())}}));
    ASSERT_NE(home, nullptr) << component.errorString().toStdString();
    home->setParentItem(window->contentItem());
    window->show();
    ASSERT_TRUE(processEventsUntil([&] { return window->isExposed(); }));
  }

  QQuickItem* item(const char* name) { return home->findChild<QQuickItem*>(name); }
  bool chatShown() {
    auto* loader = home->findChild<QObject*>("chatPane");
    return loader && loader->property("item").value<QObject*>() != nullptr;
  }

  std::shared_ptr<test::FakeSessionLoops> loops;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<SessionViewModel> sessionViewModel;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* home = nullptr;
};

TEST_F(HomeViewTest, WithoutChatTheLogFillsThePaneOpened) {
  publish(false, SessionModel::SessionState::started());
  show();
  ASSERT_TRUE(processEventsUntil([&] { return item("soleLog")->isVisible(); }));
  EXPECT_FALSE(item("homeSplit")->isVisible());
  EXPECT_FALSE(item("soleLog")->property("collapsed").toBool());
  EXPECT_EQ(item("soleLog")->height(), item("soleLog")->parentItem()->height());
  EXPECT_FALSE(item("agentBanner")->isVisible());
}

TEST_F(HomeViewTest, WithChatTheLogStartsAsOneLineBelowTheRunningChat) {
  publish(true, SessionModel::SessionState::joinedMeeting());
  show();
  ASSERT_TRUE(processEventsUntil([&] { return item("homeSplit")->isVisible(); }));
  EXPECT_FALSE(item("soleLog")->isVisible());
  // Not started yet: no chat pane above the log.
  EXPECT_FALSE(chatShown());

  publish(true, SessionModel::SessionState::started());
  ASSERT_TRUE(processEventsUntil([&] { return chatShown(); }));
  auto* log = item("homeSplit")->findChild<QQuickItem*>("collapsedLine")->parentItem();
  EXPECT_NEAR(log->height(), 40, 0.01);
  ASSERT_TRUE(processEventsUntil([&] {
    return log->findChild<QQuickItem*>("collapsedLine")->property("text") == "10:00:01.000 newest";
  }));
  EXPECT_EQ(home->property("color").value<QColor>(),
            OVTheme::shared().colors()->property("logViewerBackground").value<QColor>());

  // The tab button opens the log to half the pane.
  auto* tab = item("collapsedTab");
  const QPointF center = tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2));
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, center.toPoint());
  ASSERT_TRUE(processEventsUntil([&] { return !home->property("collapsed").toBool(); }));
  EXPECT_EQ(log->height(), item("homeSplit")->height() * 0.5);
  EXPECT_EQ(home->property("color").value<QColor>(),
            OVTheme::shared().colors()->property("logViewToggleOpened").value<QColor>());

  // Leaving: the chat pane goes, the log stays.
  publish(true, SessionModel::SessionState::leaving());
  ASSERT_TRUE(processEventsUntil([&] { return !chatShown(); }));
  EXPECT_TRUE(log->isVisible());
}

TEST_F(HomeViewTest, TheChatPaneIsTheChatModulesOwn) {
  publish(true, SessionModel::SessionState::started());
  show(false);
  ASSERT_TRUE(processEventsUntil([&] { return chatShown(); }));
  auto* pane = home->findChild<QObject*>("chatPane")->property("item").value<QObject*>();
  EXPECT_NE(pane->property("viewModel").value<QObject*>(), nullptr);
}

}  // namespace
}  // namespace orvanta
