#include "client/ui/foundation/window_utility.h"

#include <chrono>

#include "client/logging/logging.h"

namespace orvanta {

namespace {
constexpr auto kDelay = std::chrono::milliseconds(100);

ApplicationLogger& windowUtilityLogger() {
  return Logging::shared().logger();
}
}  // namespace

WindowUtility::WindowUtility(Dependencies dependencies) : deps_(std::move(dependencies)) {}

std::optional<WindowId> WindowUtility::mainWindow() const {
  for (WindowId window : deps_.windows.windows()) {
    // Read again for each window, as the name may change between them.
    const auto name = deps_.appName ? deps_.appName() : std::nullopt;
    if (name && deps_.windows.title(window) == *name)
      return window;
  }
  return std::nullopt;
}

void WindowUtility::bringWindowToFront(WindowId window) {
  windowUtilityLogger().info(kLogComponent,
                             "bringWindowToFront: Window.title:" + deps_.windows.title(window));
  if (!deps_.windows.isActive())
    deps_.windows.activate();
  if (deps_.windows.isMiniaturized(window)) {
    windowUtilityLogger().info(kLogComponent, "window.deminiaturize(nil)");
    deps_.windows.deminiaturize(window);
    return;
  }
  windowUtilityLogger().info(kLogComponent, "window.makeKeyAndOrderFront");
  deps_.windows.makeKeyAndOrderFront(window);
}

void WindowUtility::bringWindowWithTitleToFront(const std::string& title) {
  for (WindowId window : deps_.windows.windows()) {
    if (deps_.windows.title(window) == title) {
      bringWindowToFront(window);
      return;
    }
  }
}

void WindowUtility::bringMainWindowToFront() {
  if (deps_.windows.activationPolicy() != ActivationPolicy::kRegular)
    return;
  const auto request = deps_.newestRequestWindow ? deps_.newestRequestWindow() : std::nullopt;
  const auto name = deps_.appName ? deps_.appName() : std::nullopt;
  if (name)
    bringWindowWithTitleToFront(*name);
  if (request)
    bringWindowToFront(*request);
}

void WindowUtility::showAsRegularApp() {
  const std::uint64_t request = ++requests_;
  deps_.windows.setActivationPolicy(ActivationPolicy::kRegular);
  deps_.mainQueue.postAfter(kDelay, [this, request, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired() || !stillRequested(request))
      return;
    if (auto window = mainWindow())
      deps_.windows.setVisible(*window, true);
    activateApp();
  });
}

void WindowUtility::hideAsAccessoryApp() {
  const std::uint64_t request = ++requests_;
  deps_.windows.setActivationPolicy(ActivationPolicy::kAccessory);
  deps_.mainQueue.post([this, request, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired() || !stillRequested(request))
      return;
    for (WindowId window : deps_.windows.windows()) {
      if (!deps_.windows.isPanel(window))
        deps_.windows.setVisible(window, false);
    }
  });
}

void WindowUtility::activateApp() {
  deps_.windows.activate();
  deps_.mainQueue.postAfter(kDelay, [this, request = requests_, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired() && stillRequested(request))
      bringMainWindowToFront();
  });
}

}  // namespace orvanta
