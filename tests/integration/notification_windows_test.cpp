// The notifications loop and its request windows on a real X server: a technician's permission request opens
// a borderless window above the main window; the user's key answers it, the answer reaches the asker's callback
// on the loop's thread, and a withdrawn request closes its window unanswered.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/registry/the_services.h"
#include "client/notifications/notifications_controller.h"
#include "client/ui/dialogs/qt/request_windows_binding.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/qt_request_window_host.h"
#include "client/ui/foundation/qt/qt_window_host.h"
#include "client/ui/foundation/qt/qt_window_system.h"
#include "tests/integration/x11_test_support.h"
#include "tests/support/eventually.h"

Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace orvanta {
namespace {

using External = NotificationsExternalEvent;

bool waitFor(const std::function<bool()>& condition) {
  return test::eventually(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return condition();
      },
      std::chrono::seconds(10), std::chrono::milliseconds(20));
}

TEST(NotificationWindowsXvfbTest, APermissionRequestIsAnsweredInItsOwnWindowAndAWithdrawnOneCloses) {
  test::XvfbServer xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  int argc = 1;
  char name[] = "notification_windows_test";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);

  // The registry with the real notifications loop.
  std::shared_ptr<TheControllerService> service;
  std::shared_ptr<NotificationsController> loop;
  ServiceFactories factories;
  factories.slot<ControllerService>() = [&] {
    service = std::make_shared<TheControllerService>(
        std::make_shared<test::FunctionControllerFactory>([&](const std::shared_ptr<Services>& services) {
          loop =
              makeController<NotificationsController>(NotificationsController::Options{.services = services});
          return std::vector<std::shared_ptr<ControllerBase>>{loop};
        }));
    return ServiceEntry<ControllerService>::of(service);
  };
  factories.slot<DataModelService>() = [] {
    return ServiceEntry<DataModelService>::of(std::make_shared<TheDataModelService>());
  };
  auto services = TheServices::create(factories);

  {
    QtWindowSystem windows;
    QQmlEngine engine;
    setUpFoundationEngine(engine);
    WindowUtility utility(
        {windows, QtMainQueue::shared(),
         [] { return std::optional<std::string>(OVTheme::shared().appName().toStdString()); }, nullptr});
    RequestWindows requestWindows(utility);
    QtWindowHost mainHost(windows, engine);
    QtRequestWindowHost requestHost(
        windows, engine, [&] { return utility.mainWindow(); },
        [&](WindowId window) { requestWindows.orderAboveMainWindow(window); });
    RequestWindowsBinding binding(services, requestWindows, requestHost,
                                  [](const std::string& key) { return key; });
    requestHost.setAnswerHandler([&](const RequestAnswer& answer) { binding.answer(answer); });

    WindowHost::Blueprint blueprint;
    blueprint.title = OVTheme::shared().appName().toStdString();
    blueprint.size = {800, 600};
    const WindowId main = mainHost.create(blueprint);
    windows.makeKeyAndOrderFront(main);

    std::mutex mutex;
    std::vector<std::string> answers;
    std::atomic<bool> onLoopThread{false};
    service->eventDispatch()->send(External{External::RequestPermission{
        "Alex", "Alex asks to control", NotificationPermissionRequestType::remoteControl,
        [&](bool allow, bool always) {
          onLoopThread = loop->dispatchQueue().isCurrent();
          std::lock_guard lock(mutex);
          answers.push_back(std::string(allow ? "allow" : "deny") + (always ? " always" : ""));
        }}});
    ASSERT_TRUE(waitFor([&] { return binding.viewModel().requests().size() == 1; }));
    const std::string id = binding.viewModel().requests()[0].id;
    ASSERT_TRUE(binding.manager().hasWindow(id));
    QQuickView* view = requestHost.view(*requestWindows.newest());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(view->transientParent(), mainHost.view(main));
    ASSERT_TRUE(waitFor([&] {
      if (!view->isActive())
        view->requestActivate();
      return view->isActive();
    }));

    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] {
      std::lock_guard lock(mutex);
      return !answers.empty();
    }));
    EXPECT_EQ(answers, std::vector<std::string>{"deny"});
    EXPECT_TRUE(onLoopThread);
    EXPECT_FALSE(binding.manager().hasWindow(id));
    ASSERT_TRUE(waitFor([&] { return binding.viewModel().completedRequests().size() == 1; }));

    // A request the technician withdraws before anyone answers: its window closes, its callback stays silent.
    service->eventDispatch()->send(External{External::RequestPermission{
        "Alex", "Alex asks to point", NotificationPermissionRequestType::laserPointer, [&](bool, bool) {
          std::lock_guard lock(mutex);
          answers.push_back("pointer answered");
        }}});
    ASSERT_TRUE(waitFor([&] { return binding.viewModel().requests().size() == 1; }));
    const std::string second = binding.viewModel().requests()[0].id;
    ASSERT_TRUE(binding.manager().hasWindow(second));
    service->eventDispatch()->send(
        External{External::CancelAllRequests{NotificationPermissionRequestType::laserPointer}});
    ASSERT_TRUE(waitFor([&] { return !binding.manager().hasWindow(second); }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(answers, std::vector<std::string>{"deny"});
  }
  services->dispose();
  xvfb.stop();
}

}  // namespace
}  // namespace orvanta
