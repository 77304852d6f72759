#include "client/ui/shell/qt/application_shell.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QQuickWindow>

#include <map>

#include <utility>

#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/services/data_model_service.h"
#include "client/ui/application/application_view_model.h"
#include "client/ui/dialogs/accessibility_service.h"
#include "client/ui/foundation/qt/accessibility_state.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/session/qt/default_notification_center.h"
#include "client/ui/shell/qt/main_window_shell.h"
#include "client/ui/shell/window_states.h"

// The views' modules are static: the program that links the shell gets them through here.
Q_IMPORT_QML_PLUGIN(Orvanta_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_StatusBarPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FileTransferPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_ScreenSelectionPlugin)

namespace orvanta {

namespace {

// The hand-made main window: its close button asks the application first, and reports a close it let happen.
class ManualMainWindow final : public QQuickWindow {
 public:
  ManualMainWindow(std::function<bool()> shouldClose, std::function<void()> willClose)
      : shouldClose_(std::move(shouldClose)), willClose_(std::move(willClose)) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Close) {
      if (shouldClose_ && !shouldClose_()) {
        event->ignore();
        return true;
      }
      const bool handled = QQuickWindow::event(event);
      if (event->isAccepted() && willClose_)
        willClose_();
      return handled;
    }
    return QQuickWindow::event(event);
  }

 private:
  std::function<bool()> shouldClose_;
  std::function<void()> willClose_;
};

}  // namespace

// Builds the headless shape's main window with the same content as the windowed shape's main window.
class ManualMainWindowHost final : public WindowHost {
 public:
  ManualMainWindowHost(QtWindowSystem& windows, std::function<void(QQuickWindow&)> attachContent)
      : windows_(windows), attachContent_(std::move(attachContent)) {}
  ~ManualMainWindowHost() override {
    for (auto& [id, window] : windows_by_id_) {
      windows_.unregisterWindow(id);
      delete window.data();
    }
  }

  WindowId create(const Blueprint& blueprint) override {
    auto* window = new ManualMainWindow(blueprint.shouldClose, blueprint.willClose);
    window->setTitle(QString::fromStdString(blueprint.title));
    window->resize(int(blueprint.size.width), int(blueprint.size.height));
    if (blueprint.brandBackground)
      window->setColor(OVTheme::shared().colors()->property("brand").value<QColor>());
    const WindowId id = windows_.registerWindow(window);
    attachContent_(*window);
    windows_.setStyleMask(id, blueprint.styleMask);
    windows_by_id_[id] = window;
    return id;
  }

  void setContentMinSize(WindowId id, SizeF size) override {
    if (auto found = windows_by_id_.find(id); found != windows_by_id_.end() && found->second)
      found->second->setMinimumSize(QSize(int(size.width), int(size.height)));
  }

  void destroy(WindowId id) override {
    auto found = windows_by_id_.find(id);
    if (found == windows_by_id_.end())
      return;
    QPointer<QQuickWindow> window = found->second;
    windows_by_id_.erase(found);
    windows_.unregisterWindow(id);
    if (window) {
      window->hide();
      window->deleteLater();
    }
  }

 private:
  QtWindowSystem& windows_;
  std::function<void(QQuickWindow&)> attachContent_;
  std::map<WindowId, QPointer<QQuickWindow>> windows_by_id_;
};

ApplicationShell::ApplicationShell(Options options) : shape_(options.shape) {
  setUpFoundationEngine(engine_);
  about_ = std::make_unique<AboutWindowFactory>(engine_, qtTrId("AboutOrvanta"));
  ShellCommandsModel::Handlers handlers;
  handlers.about = [this] { about_->openOrFocusWindow(false); };
  handlers.checkForUpdates = std::move(options.checkForUpdates);
  handlers.quit = std::move(options.quit);
  commands_ = std::make_unique<ShellCommandsModel>();
  commands_->setUsedInTarsel(options.usedInTarsel);
  commands_->setHandlers(std::move(handlers));

  MainQueue& mainQueue = options.mainQueue ? *options.mainQueue : QtMainQueue::shared();
  mainQueue_ = &mainQueue;
  if (options.activationPolicyChanged)
    windows_.observeActivationPolicy(
        [changed = std::move(options.activationPolicyChanged)](ActivationPolicy policy) {
          changed(policy == ActivationPolicy::kAccessory);
        });
  services_ = options.services;
  utility_ = std::make_unique<WindowUtility>(WindowUtility::Dependencies{
      .windows = windows_,
      .mainQueue = mainQueue,
      .appName = [] { return std::optional<std::string>(OVTheme::shared().appName().toStdString()); },
      .newestRequestWindow = [this]() -> std::optional<WindowId> {
        return requestWindows_ ? requestWindows_->requestWindows().newest() : std::nullopt;
      },
  });
  if (options.services)
    requestWindows_ = std::make_unique<RequestDialogWindows>(
        options.services, windows_, *utility_, engine_,
        [](const std::string& key) { return qtTrId(key.c_str()).toStdString(); });
  sizer_ = std::make_unique<WindowSizer>(*utility_);
  revealer_ = std::make_unique<WindowRevealer>(*utility_);
  viewModels_ = std::make_unique<SessionViewModels>(SessionViewModels::Dependencies{
      .services = options.services,
      .mainQueue = mainQueue,
      .applyWindow =
          [this](const WindowSizeOption& size, bool resizable) {
            // The resizing first, then the size, as the screen asks for them.
            WindowSizeOption::onAppearResizable(resizable, *sizer_);
            size.onAppear(*sizer_);
          },
      .revealMainWindow = [this] { revealer_->onAppear(); },
  });

  mainWindowShouldClose_ = std::move(options.mainWindowShouldClose);
  manualHost_ = std::make_unique<ManualMainWindowHost>(windows_, [this](QQuickWindow& window) {
    MainWindowShell::attach(window, engine_, *commands_, *viewModels_);
  });
  std::weak_ptr<Services> weakServices = services_;
  windowController_ = MainWindowController::create({
      .utility = *utility_,
      .sizer = *sizer_,
      .host = *manualHost_,
      .usesManualMainWindow = shape_ == AppShape::headless,
      .clientState = [weakServices]() -> std::optional<ClientStateCase> {
        auto services = weakServices.lock();
        auto models = services ? services->dataModel() : nullptr;
        auto client = models ? models->model<ClientModel>() : std::nullopt;
        if (!client)
          return std::nullopt;
        return clientStateCase(client->state.kind());
      },
      .onlyFileTransfer =
          [weakServices] {
            auto services = weakServices.lock();
            auto models = services ? services->dataModel() : nullptr;
            return showsOnlyFileTransfer(models ? models->sessionModel() : std::nullopt);
          },
      .mainWindowShouldClose =
          [this](WindowId) { return !mainWindowShouldClose_ || mainWindowShouldClose_(); },
      // Views that keep a height of their own (the home pane's divider) settle it once the window shows.
      .didPresent =
          [](WindowId) { DefaultNotificationCenter::shared().post(QStringLiteral("MainWindowDidPresent")); },
  });
  // In the agent's copy the agent decides when the interface shows: the application loop's model reaches the
  // windows through its view model.
  if (options.usedInTarsel && services_) {
    applicationViewModel_ = std::make_unique<ApplicationViewModel>(
        services_, [this](ApplicationModel::UIState state) { windowController_->applyUIState(state); },
        shape_ == AppShape::headless);
  }

  // The views read the screen reader's state from OVAccessibility; the desktop's answer, and every change of
  // it, come from the accessibility service.
  if (auto accessibility = services_ ? services_->accessibility() : nullptr) {
    AccessibilityState::shared().setScreenReaderEnabled(accessibility->isScreenReaderEnabled());
    screenReaderObserver_ = accessibility->observeScreenReader([queue = mainQueue_](bool on) {
      queue->post([on] { AccessibilityState::shared().setScreenReaderEnabled(on); });
    });
  }
}

ApplicationShell::~ApplicationShell() {
  screenReaderObserver_.reset();
  // The About windows use the engine: they go first.
  about_.reset();
  requestWindows_.reset();
  fileTransferWindow_.reset();
  fileTransferHost_.reset();
  applicationViewModel_.reset();
  windowController_.reset();
  manualHost_.reset();
  // Views still in the engine's windows hold view models made here; the window is the caller's.
}

void ApplicationShell::attachMainWindow(QQuickWindow& window) {
  windows_.registerWindow(&window);
  MainWindowShell::attach(window, engine_, *commands_, *viewModels_);
  // Views that keep a height of their own (the home pane's collapsed log) settle it once the window shows.
  QObject::connect(&window, &QWindow::visibleChanged, &window, [](bool visible) {
    if (visible)
      DefaultNotificationCenter::shared().post(QStringLiteral("MainWindowDidPresent"));
  });
}

void ApplicationShell::startManualMainWindow(std::function<bool()> shouldClose) {
  if (shape_ != AppShape::headless || followsApplicationModel_)
    return;
  followsApplicationModel_ = true;
  if (shouldClose)
    mainWindowShouldClose_ = std::move(shouldClose);
  auto models = services_ ? services_->dataModel() : nullptr;
  windowController_->start(models ? models->applicationModel() : std::nullopt,
                           models ? models->modelPublisher<ApplicationModel>() : std::nullopt);
}

void ApplicationShell::setAccessoryPolicy(bool accessory) {
  windows_.setActivationPolicy(accessory ? ActivationPolicy::kAccessory : ActivationPolicy::kRegular);
}

void ApplicationShell::showAsRegularApp() {
  utility_->showAsRegularApp();
}

void ApplicationShell::openFileTransferWindow() {
  if (!fileTransferWindow_) {
    fileTransferHost_ = std::make_unique<QtWindowHost>(windows_, engine_);
    fileTransferHost_->setContentSource(WindowHost::Content::kFileTransferPanel,
                                        "import Orvanta.FileTransfer\nFileTransferPanel {}\n");
    fileTransferWindow_ = FileTransferWindowController::create(
        {*utility_, *fileTransferHost_, qtTrId("ButtonShowDownloads").toStdString()});
    auto models = services_ ? services_->dataModel() : nullptr;
    if (auto clients = models ? models->modelPublisher<ClientModel>() : std::nullopt) {
      fileTransferWindow_->follow(
          clients->map([](const ClientModel& model) { return clientStateCase(model.state.kind()); }));
    }
  }
  fileTransferWindow_->open();
}

}  // namespace orvanta
