#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/update/update_item.h"

namespace orvanta {

enum class AppUpdaterState {
  updateAvailable,
  downloading,
  extracting,
  readyToInstall,
  error,
  updateNotFound
};

// One screen of the update window: what the view shows and what its buttons do.
struct AppUpdaterScreen {
  std::string title;
  std::string label;
  std::function<void()> skip;
  std::function<void()> later;
  std::function<void()> action;
  std::function<void(platform::update::UpdateChoice)> onUpdateChoice;
  AppUpdaterState state = AppUpdaterState::error;
};

class AppUpdater;

// Told when the user closes the window; only the pending-install prompt sets one.
class UpdateWindowDelegate final {
 public:
  explicit UpdateWindowDelegate(std::weak_ptr<AppUpdater> updater) : updater_(std::move(updater)) {}
  // Logs the updater's installRequested and allows the close.
  bool windowShouldClose();

 private:
  std::weak_ptr<AppUpdater> updater_;
};

// The update window: 450 x 200, frameless, centred, kept when hidden. Called on the main thread.
class UpdateWindow {
 public:
  virtual ~UpdateWindow() = default;
  virtual void setTitle(const std::string& title) = 0;
  // Whether the window can take a screen; a window without one keeps its content.
  virtual bool hasContentView() const = 0;
  // Replaces the content with the screen.
  virtual void setContent(AppUpdaterScreen screen) = 0;
  // To the front even while the program is not the active one, without activating it.
  virtual void orderFrontRegardless() = 0;
  virtual void orderOut() = 0;
  virtual void setDelegate(std::shared_ptr<UpdateWindowDelegate> delegate) = 0;
};

}  // namespace orvanta
