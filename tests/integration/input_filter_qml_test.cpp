#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <QClipboard>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "client/media/input/ovio.h"
#include "client/media/input/qt/clipboard_text_setter.h"
#include "client/media/input/rc_focus_event.h"
#include "client/media/input/rc_paste_event.h"
#include "client/media/input/rc_text_event.h"
#include "platform/input/input_injector.h"
#include "tests/integration/input_test_support.h"
#include "tests/integration/qt_two_monitor_desktop.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/keysym.h>

Q_IMPORT_QML_PLUGIN(Orvanta_InputPlugin)

namespace orvanta {
namespace {

constexpr const char* kView = R"(
import QtQuick
import QtQuick.Controls
import Orvanta.Input

Item {
  width: 400
  height: 300
  property int filteredClicks: 0
  property int probeClicks: 0
  Button {
    objectName: "filtered"
    x: 20; y: 20; width: 160; height: 60
    text: "Stop"
    InjectedInputFilter.enabled: true
    onClicked: filteredClicks++
  }
  Button {
    objectName: "probe"
    x: 220; y: 20; width: 160; height: 60
    text: "Probe"
    onClicked: probeClicks++
  }
  TextField {
    objectName: "field"
    x: 20; y: 150; width: 360
    focus: true
  }
}
)";

bool processEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 10000)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class InjectedInputFilterTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtTwoMonitorDesktop::start("orvanta_input_qml_integration_tests"); }
  static void TearDownTestSuite() { test::QtTwoMonitorDesktop::stop(); }
  void SetUp() override {
    if (!test::QtTwoMonitorDesktop::setupError().empty())
      GTEST_FAIL() << test::QtTwoMonitorDesktop::setupError();
    view_ = std::make_unique<QQuickView>();
    QQmlComponent component(view_->engine());
    component.setData(kView, QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    view_->setContent(QUrl(), &component, component.create());
    ASSERT_NE(view_->rootObject(), nullptr);
    view_->setFlags(Qt::FramelessWindowHint);
    view_->setPosition(100, 100);
    view_->show();
    view_->requestActivate();
    ASSERT_TRUE(processEventsUntil([&] { return view_->isExposed(); }));
    injector_ = platform::makeX11InputInjector();
    ASSERT_NE(injector_, nullptr);
  }

  QQuickItem* item(const char* name) { return view_->rootObject()->findChild<QQuickItem*>(name); }
  int counter(const char* name) { return view_->rootObject()->property(name).toInt(); }
  QPoint centreOf(const char* name) {
    QQuickItem* target = item(name);
    return target->mapToGlobal(QPointF(target->width() / 2, target->height() / 2)).toPoint();
  }
  void injectedClick(QPoint at) {
    injector_->moveTo(at.x(), at.y());
    injector_->button(platform::PointerButton::left, true);
    injector_->button(platform::PointerButton::left, false);
  }

  std::unique_ptr<QQuickView> view_;
  std::unique_ptr<platform::InputInjector> injector_;
};

TEST_F(InjectedInputFilterTest, AnInjectedClickDoesNothingAndALocalClickPresses) {
  injectedClick(centreOf("filtered"));
  // The probe's click comes after the filtered one's, so once it has arrived the first has been handled.
  injectedClick(centreOf("probe"));
  ASSERT_TRUE(processEventsUntil([&] { return counter("probeClicks") == 1; }));
  EXPECT_EQ(counter("filteredClicks"), 0);

  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  QPoint at = centreOf("filtered");
  local.click(at.x(), at.y());
  EXPECT_TRUE(processEventsUntil([&] { return counter("filteredClicks") == 1; }));
}

// A keyboard user reaches the control with Tab and presses it with Space; the same keys injected by remote
// control, with the control focused, do nothing.
TEST_F(InjectedInputFilterTest, OnlyLocalKeysPressAFocusedFilteredControl) {
  ASSERT_TRUE(processEventsUntil([&] { return item("field")->hasActiveFocus(); }));
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  // The local keyboard types into the window its pointer is over.
  const QPoint field = centreOf("field");
  local.click(field.x(), field.y());
  ASSERT_TRUE(processEventsUntil([&] { return item("field")->hasActiveFocus(); }));
  local.key(XK_Tab);
  ASSERT_TRUE(processEventsUntil([&] { return item("filtered")->hasActiveFocus(); }));

  injector_->key(XK_space, true, platform::InputInjector::KeyMode::key);
  injector_->key(XK_space, false, platform::InputInjector::KeyMode::key);
  // The probe's click comes after the injected keys, so once it has arrived they have been handled.
  injectedClick(centreOf("probe"));
  ASSERT_TRUE(processEventsUntil([&] { return counter("probeClicks") == 1; }));
  EXPECT_EQ(counter("filteredClicks"), 0);

  item("filtered")->forceActiveFocus();
  local.key(XK_space);
  EXPECT_TRUE(processEventsUntil([&] { return counter("filteredClicks") == 1; }));
}

TEST_F(InjectedInputFilterTest, APasteGoesThroughTheClipboardIntoTheFocusedField) {
  ASSERT_TRUE(processEventsUntil([&] { return item("field")->hasActiveFocus(); }));
  OVIO::Dependencies dependencies;
  dependencies.injector = platform::makeX11InputInjector();
  dependencies.setClipboardText = qtClipboardTextSetter();
  OVIO input(std::move(dependencies));
  // Generic commands run off the main thread, which meanwhile serves the clipboard.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    RCPasteEvent("pasted \u00e9").execute(input);
    done = true;
  });
  bool arrived = processEventsUntil([&] {
    return done && item("field")->property("text").toString() == QString::fromUtf8("pasted \u00e9");
  });
  worker.join();
  EXPECT_TRUE(arrived) << item("field")->property("text").toString().toStdString();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("pasted \u00e9"));
}

}  // namespace
}  // namespace orvanta
