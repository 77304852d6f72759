#include "client/ui/foundation/main_window_controller.h"

#include <sstream>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

ApplicationLogger& mainWindowControllerLogger() {
  return Logging::shared().logger();
}

std::string sizeText(SizeF size) {
  std::ostringstream text;
  text << "(" << size.width << ", " << size.height << ")";
  return text.str();
}

}  // namespace

std::shared_ptr<MainWindowController> MainWindowController::create(Dependencies dependencies) {
  return std::make_shared<MainWindowController>(std::move(dependencies));
}

MainWindowController::MainWindowController(Dependencies dependencies) : deps_(std::move(dependencies)) {}

void MainWindowController::start(std::optional<ApplicationModel> current,
                                 std::optional<Publisher<ApplicationModel>> stream) {
  lastUIState_ = current ? current->uiState : ApplicationModel::UIState::hidden;
  if (!stream) {
    mainWindowControllerLogger().error(kLogComponent, "Failed to get ApplicationModel publisher");
    return;
  }
  MainQueue& queue = deps_.utility.mainQueue();
  stream
      ->sink([weak = weak_from_this(), &queue](const ApplicationModel& model) {
        queue.post([weak, state = model.uiState] {
          if (auto self = weak.lock())
            self->applyUIState(state);
        });
      })
      .store(subscriptions_);
}

void MainWindowController::applyUIState(ApplicationModel::UIState state) {
  WindowSystem& windows = deps_.utility.windowSystem();
  if (state == lastUIState_) {
    if (state == ApplicationModel::UIState::visibile)
      deps_.utility.activateApp();
    return;
  }
  if (state == ApplicationModel::UIState::hidden) {
    if (deps_.usesManualMainWindow) {
      tearDownManualWindow();
      windows.setActivationPolicy(ActivationPolicy::kAccessory);
    } else {
      deps_.utility.hideAsAccessoryApp();
    }
  } else {
    windows.setActivationPolicy(ActivationPolicy::kRegular);
    if (deps_.usesManualMainWindow) {
      tearDownManualWindow();
      createManualWindow();
      presentManualWindow();
    } else {
      deps_.utility.showAsRegularApp();
    }
  }
  lastUIState_ = state;
}

bool MainWindowController::isSessionConnected() const {
  const auto state = deps_.clientState ? deps_.clientState() : std::nullopt;
  return state && orvanta::isSessionConnected(*state);
}

SizeF MainWindowController::preferredWindowSize() const {
  if (deps_.onlyFileTransfer && deps_.onlyFileTransfer())
    return kDefaultSize;
  return isSessionConnected() ? kConnectedSize : kDefaultSize;
}

void MainWindowController::tearDownManualWindow() {
  if (!mainWindow_)
    return;
  deps_.host.destroy(*mainWindow_);
  mainWindow_.reset();
}

void MainWindowController::createManualWindow() {
  const SizeF size = preferredWindowSize();
  WindowHost::Blueprint blueprint;
  blueprint.content = WindowHost::Content::kMainWindowRoot;
  // The title is what makes this window the main window.
  blueprint.title = deps_.utility.appName().value_or("");
  blueprint.size = size;
  blueprint.styleMask = WindowSystem::kStyleTitled | WindowSystem::kStyleClosable |
                        WindowSystem::kStyleMiniaturizable | WindowSystem::kStyleFullSizeContentView;
  blueprint.brandBackground = true;
  blueprint.visibleWithoutLogin = deps_.loginWindowRun;
  std::weak_ptr<MainWindowController> weak = weak_from_this();
  blueprint.shouldClose = [weak] {
    auto self = weak.lock();
    if (!self || !self->mainWindow_)
      return true;
    return self->deps_.mainWindowShouldClose ? self->deps_.mainWindowShouldClose(*self->mainWindow_) : true;
  };
  const WindowId window = deps_.host.create(blueprint);
  deps_.host.setContentMinSize(window, size);
  deps_.sizer.setFrameSize(window, false, size.width, size.height);
  deps_.sizer.setResizable(isSessionConnected(), window);
  mainWindow_ = window;
  mainWindowControllerLogger().info(kLogComponent, "Created manual main window at size " + sizeText(size));
}

void MainWindowController::presentManualWindow() {
  deps_.utility.mainQueue().postAfter(kManualWindowShowDelay, [weak = weak_from_this()] {
    if (auto self = weak.lock())
      self->showManualWindow();
  });
}

void MainWindowController::applyPreferredSize(WindowId window) {
  const SizeF size = preferredWindowSize();
  deps_.host.setContentMinSize(window, size);
  deps_.sizer.setFrameSize(window, false, size.width, size.height);
  deps_.sizer.setResizable(isSessionConnected(), window);
}

void MainWindowController::showManualWindow() {
  // Reads the window when it runs: a window rebuilt meanwhile is the one shown.
  if (!mainWindow_)
    return;
  const WindowId window = *mainWindow_;
  applyPreferredSize(window);
  WindowSystem& windows = deps_.utility.windowSystem();
  windows.makeKeyAndOrderFront(window);
  windows.activate();
  if (deps_.didPresent)
    deps_.didPresent(window);
  deps_.utility.mainQueue().postAfter(kRefreshDelay, [weak = weak_from_this()] {
    if (auto self = weak.lock())
      self->refreshManualWindowSize();
  });
}

void MainWindowController::refreshManualWindowSize() {
  if (!mainWindow_)
    return;
  applyPreferredSize(*mainWindow_);
  if (deps_.didPresent)
    deps_.didPresent(*mainWindow_);
}

}  // namespace orvanta
