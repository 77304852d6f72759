#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "agent/ui/panes/pane_services.h"
#include "agent/ui/panes/settings_form.h"
#include "agent/ui/permissions_view_model.h"

namespace platform::ipc {
class Bus;
}

namespace tarsel {

class TheServices;

// What the panes made from QML find of the program: set once by the agent's main before the configure window
// opens, on the main thread. Left unset (view tests), the panes work on nothing: no storage, no loop, no updater.
struct PaneEnvironment {
  std::shared_ptr<TheServices> registry;
  // The panes' configuration and events; none: RegistryPaneServices over `registry`.
  std::shared_ptr<PaneServices> services;
  UpdaterAccess updater;
  PermissionsViewModel::Checks permissionChecks;
  // Today's log file, or none while its folder cannot be had.
  std::function<std::optional<std::filesystem::path>()> logFileURL;
  std::function<std::shared_ptr<platform::ipc::Bus>()> sessionBus;
  // Whether the desktop's keyring was reached; none while it is still being asked. Unset: reached.
  std::function<std::optional<bool>()> keyringAvailable;
  std::function<bool(const std::vector<std::string>& argv)> spawn;

  static void set(PaneEnvironment environment);
  static const PaneEnvironment& current();
  // The services the panes use: `services`, else the registry's, else a sink that stores and sends nothing.
  static std::shared_ptr<PaneServices> paneServices();
};

// The panes' services over the agent's registry: its configuration storage, the agent loop's user events and
// the toast loop.
class RegistryPaneServices final : public PaneServices {
 public:
  explicit RegistryPaneServices(std::shared_ptr<TheServices> registry);

  std::optional<std::string> get(StorageKey key) const override;
  void set(std::string value, StorageKey key) override;
  std::optional<std::string> getDecrypted(StorageKey key) override;
  void setEncrypted(std::string_view clear, StorageKey key) override;
  void post(TarselClientUserEvent event) override;
  void showToast(std::string message) override;

 private:
  std::shared_ptr<TheServices> registry_;
};

}  // namespace tarsel
