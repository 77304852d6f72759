// The application shapes' windows against a real X server: the main window the shell completes, the commands
// each shape offers, the About window and the Quit command during a connected session.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/app/app_delegate.h"
#include "client/app/application_lifecycle_delegate.h"
#include "client/app/fake_app_registry.h"
#include "client/app/plain_main_window.h"
#include "client/config/command_line_arguments.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/ui/foundation/qt/key_translator.h"
#include "client/ui/shell/qt/application_shell.h"
#include "tests/integration/x11_test_support.h"

namespace orvanta::test {
// The minimum size in the X window's WM_NORMAL_HINTS; (0, 0) when it has none.
std::pair<int, int> minimumSizeHint(unsigned long window);
// Where the X window's top-left corner is on the root window.
std::pair<int, int> rootPosition(unsigned long window);
}  // namespace orvanta::test

namespace orvanta {
namespace {

using UIState = ApplicationModel::UIState;
using ClientState = ClientModel::ClientState;

bool processEventsUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > milliseconds)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::vector<QWindow*> visibleWindowsTitled(const QString& title) {
  std::vector<QWindow*> windows;
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->title() == title && window->isVisible())
      windows.push_back(window);
  return windows;
}

class ShellWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::XvfbServer;
    std::string error;
    ASSERT_TRUE(xvfb_->start(error)) << error;
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    static int argc = 1;
    static char name[] = "orvanta_shell_windows_integration_tests";
    static char* argv[] = {name, nullptr};
    application_ = new QGuiApplication(argc, argv);
    application_->setQuitOnLastWindowClosed(false);
    QCoreApplication::installTranslator(KeyTranslator::makeForTests(application_));
  }

  // The application object stays: Qt's X connection cannot be made twice in one process.
  static void TearDownTestSuite() {}

  void TearDown() override {
    for (QWindow* window : QGuiApplication::topLevelWindows())
      window->hide();
  }

  static ApplicationShell::Options options(AppShape shape,
                                           bool usedInTarsel,
                                           std::function<void()> quit = {}) {
    return ApplicationShell::Options{
        .shape = shape, .usedInTarsel = usedInTarsel, .quit = std::move(quit), .checkForUpdates = [] {}};
  }

  static QQuickItem* content(QQuickWindow& window) {
    const auto children = window.contentItem()->childItems();
    return children.isEmpty() ? nullptr : children.first();
  }

  static std::vector<std::string> menuLabels(QQuickItem& content) {
    auto* menu = content.property("menu").value<QObject*>();
    std::vector<std::string> labels;
    if (!menu)
      return labels;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
      QQuickItem* item = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
      labels.push_back(item ? item->property("text").toString().toStdString() : "?");
    }
    return labels;
  }

  static inline test::XvfbServer* xvfb_ = nullptr;
  static inline QGuiApplication* application_ = nullptr;
};

TEST_F(ShellWindowsTest, TheWindowedShapesMainWindowIsTitledSizedCentredAndCarriesTheCommands) {
  struct Case {
    const char* name;
    bool usedInTarsel;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {"own copy", false, {"T:AboutOrvanta", "T:CheckForUpdates \u2026", "T:Quit"}},
      {"inside the agent", true, {"T:AboutOrvanta", "T:Quit"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ApplicationShell shell(options(AppShape::windowed, c.usedInTarsel));
    PlainMainWindow window("Orvanta", [] { return true; });
    shell.attachMainWindow(window);
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return window.isExposed(); }));

    EXPECT_EQ(window.title(), "Orvanta");
    EXPECT_EQ(window.size(), QSize(400, 300));
    EXPECT_EQ(window.minimumSize(), QSize(400, 300));
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(window.geometry().center().x(), area.center().x()) << "centred across";
    EXPECT_NEAR(window.geometry().center().y(), area.center().y(), 1) << "centred down";
    EXPECT_EQ(test::rootPosition(static_cast<unsigned long>(window.winId())),
              std::make_pair(window.x(), window.y()));

    QQuickItem* root = content(window);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(menuLabels(*root), c.labels);
    auto* rootView = root->property("rootView").value<QQuickItem*>();
    ASSERT_NE(rootView, nullptr);
    EXPECT_EQ(rootView->objectName(), "rootView");
    EXPECT_GT(rootView->height(), 0);

    // The window manager learns the minimum from the window's size hints.
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(test::minimumSizeHint(static_cast<unsigned long>(window.winId())), std::make_pair(400, 300));
  }
}

TEST_F(ShellWindowsTest, TheHeadlessShapeOpensNoWindowYetOffersTheSameCommands) {
  ApplicationShell shell(options(AppShape::headless, false));
  processEventsUntil([] { return false; }, 200);
  for (QWindow* window : QGuiApplication::topLevelWindows())
    EXPECT_FALSE(window->isVisible()) << window->title().toStdString();
  std::vector<std::string> ids;
  for (const auto& command : shell.commands().list())
    ids.push_back(command.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"about", "checkForUpdates", "quit"}));
  ApplicationShell agentCopy(options(AppShape::headless, true));
  EXPECT_EQ(agentCopy.commands().list().size(), 2u);
}

TEST_F(ShellWindowsTest, AboutChosenTwiceShowsOneWindowAndAClosedOneComesBack) {
  ApplicationShell shell(options(AppShape::windowed, false));
  ASSERT_TRUE(shell.commands().trigger("about"));
  ASSERT_TRUE(processEventsUntil([] { return visibleWindowsTitled("T:AboutOrvanta").size() == 1; }));
  QWindow* first = visibleWindowsTitled("T:AboutOrvanta").front();
  ASSERT_TRUE(processEventsUntil([&] { return first->isExposed(); }));
  EXPECT_EQ(first->size(), QSize(AboutWindowFactory::kWidth, AboutWindowFactory::kHeight));

  ASSERT_TRUE(shell.commands().trigger("about"));
  processEventsUntil([] { return false; }, 300);
  const auto shown = visibleWindowsTitled("T:AboutOrvanta");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front(), first);

  first->close();
  ASSERT_TRUE(processEventsUntil([&] { return !first->isVisible(); }));
  ASSERT_TRUE(shell.commands().trigger("about"));
  ASSERT_TRUE(processEventsUntil([&] { return first->isVisible(); }));
  int titled = 0;
  for (QWindow* window : QGuiApplication::topLevelWindows())
    titled += window->title() == "T:AboutOrvanta" ? 1 : 0;
  EXPECT_EQ(titled, 1);
}

class FakeLifecycle final : public ApplicationLifecycleEvents {
 public:
  explicit FakeLifecycle(const CommandLineArguments& arguments)
      : provider_(PKGInitialSessionCodeProvider::Dependencies{.arguments = &arguments, .readRebootCode = [] {
                                                                return std::nullopt;
                                                              }}) {}
  void start() override {}
  void startCrashReporting() override {}
  void storeSessionCodeForRestart() override {}
  void end() override {}
  bool canTerminate() override { return true; }
  PKGInitialSessionCodeProvider& sessionCodeProvider() override { return provider_; }

 private:
  PKGInitialSessionCodeProvider provider_;
};

TEST_F(ShellWindowsTest, QuitByKeyDuringAConnectedVisibleSessionAsksTheClientLoopAndTheRunGoesOn) {
  struct Case {
    const char* name;
    UIState ui;
    ClientState client;
    std::vector<std::string> sent;
    int terminations;
  };
  const std::vector<Case> cases = {
      {"connected and visible", UIState::visibile, ClientState::connected(), {"sync client.closeWindow"}, 0},
      {"not connected", UIState::visibile, ClientState::prompting(), {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeAppRegistry registry;
    CommandLineArguments arguments({"/opt/orvanta/Orvanta"}, "alice", "/opt/orvanta/Orvanta");
    int terminations = 0;
    AppDelegate::Dependencies dependencies;
    dependencies.services = registry.registry;
    dependencies.disposeServices = [] {};
    dependencies.arguments = &arguments;
    dependencies.lifecycle = std::make_shared<FakeLifecycle>(arguments);
    dependencies.mainQueue = &QtMainQueue::shared();
    dependencies.terminate = [&terminations] { ++terminations; };
    auto delegate = AppDelegate::create(std::move(dependencies));
    registry.setUIState(c.ui);
    registry.setClient(c.client);
    registry.controllers->dispatch->clear();

    std::weak_ptr<AppDelegate> weak = delegate;
    ApplicationShell shell(options(AppShape::windowed, false, [weak] {
      if (auto strong = weak.lock())
        strong->requestQuit();
    }));
    PlainMainWindow window("Orvanta", [] { return true; });
    shell.attachMainWindow(window);
    window.show();
    window.requestActivate();
    // The quit key is a window shortcut: it counts only once the window is the active one, which comes a round
    // trip to the X server after the request (on a loaded machine, after the window is exposed).
    ASSERT_TRUE(processEventsUntil([&] { return window.isExposed() && window.isActive(); }));

    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    processEventsUntil([&] { return !registry.sent().empty() || terminations > 0; }, 2000);
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(registry.sent(), c.sent);
    EXPECT_EQ(terminations, c.terminations);
    EXPECT_TRUE(window.isVisible());
  }
}

}  // namespace
}  // namespace orvanta
