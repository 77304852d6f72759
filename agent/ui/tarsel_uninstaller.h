#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tarsel {

// Removes the agent after the person confirmed it: the removal program (installed with the agent, with its
// own polkit action) runs through pkexec, which asks for an administrator; it takes no arguments and removes
// what was installed (the package, or the files the installation listed). Then the agent tells the back end
// the device is gone, removes its own data folder and this user's enabling of its unit, and shows the success
// message; after a failure (refused, cancelled, or the removal could not even start) it shows the failure
// message, unregisters nothing and keeps running. Main thread.
class TarselUninstaller final {
 public:
  static constexpr const char* kTitle = "Orvanta Tarsel Uninstall";
  static constexpr const char* kQuestion = "Are you sure you want to uninstall Orvanta Tarsel?";
  static constexpr const char* kFailure =
      "An error occurred while trying to uninstall Orvanta Tarsel. Please ensure you have administrator "
      "privileges and try again.";
  static constexpr const char* kSuccess = "Orvanta Tarsel is uninstalled";

  struct Options {
    std::filesystem::path pkexec = "/usr/bin/pkexec";
    std::filesystem::path removalProgram;
    // The agent's own data folder (configuration, logs); none when it cannot be had.
    std::optional<std::filesystem::path> dataFolder;
    std::function<void()> unregisterDevice;
    // Forgets this user's enabling of the agent's unit (its unit file is gone by then).
    std::function<void()> disableUnit;
    // The two result messages; closing the success message ends the agent.
    std::function<void(const std::string& message)> showError;
    std::function<void()> showUninstalled;
  };

  explicit TarselUninstaller(Options options);

  // The removal and what follows (the confirmation's "YES, Uninstall").
  void uninstall();

 private:
  // The removal program's exit status through pkexec; none when it could not be started.
  std::optional<int> runRemoval();

  Options options_;
};

}  // namespace tarsel
