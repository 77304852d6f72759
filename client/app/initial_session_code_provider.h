#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "client/control/client/session_expiration_handler.h"

namespace orvanta {

class CommandLineArguments;
class UserDefaults;

// How the last code handed out by the provider arrived; the lifecycle delegate starts each kind differently.
enum class PKGApplicationLaunchMode { regular, commandline, deeplink };

// The installed edition's answer when the back end says a code no longer leads to a session (never for
// network errors): it forgets the code kept for a relaunch after a reboot, so the next start does not try to
// join a session that is gone; the login window's copy also takes its unit away, so the login window stops
// starting the client for that code.
class PKGSessionExpirationHandler final : public SessionExpirationHandler {
 public:
  // Removes "session.plist" in the shared support folder and, for the login window's copy, the login-window
  // unit.
  static std::shared_ptr<PKGSessionExpirationHandler> forRun(bool loginWindowRun);
  // Removes "session.plist" only.
  PKGSessionExpirationHandler();
  // Runs `removeSessionPlist` (tests).
  explicit PKGSessionExpirationHandler(std::function<void()> removeSessionPlist, bool loginWindowRun = false);
  void handleSessionExpiration() override;

  bool removesLoginWindowStep() const { return loginWindowRun_; }

 private:
  std::function<void()> removeSessionPlist_;
  bool loginWindowRun_;
};

// Decides which session code the client starts with, from four sources in a fixed order: the option `code`,
// the last accepted deep link, the code kept across a restart forced by a permission change, and (only for
// login, pre-login and root runs that are not service runs) the code in "session.plist".
//
// Threads: any; the deep-link code and the launch mode are kept under a lock (a start that waited for the
// network asks from the network monitor's thread while a link may arrive on the main thread).
class PKGInitialSessionCodeProvider final {
 public:
  static constexpr std::string_view kSessionCodeBeforePermissionTriggeredRestartKey =
      "sessionCodeBeforePermissionTriggeredRestartKey";
  static constexpr std::string_view kComponent = "PKGInitialSessionCodeProvider";
  static constexpr std::string_view kDeeplinkScheme = "derezudaz";

  struct Dependencies {
    const CommandLineArguments* arguments = nullptr;  // the process's when null
    UserDefaults* defaults = nullptr;                 // the standard store when null
    // The code in "session.plist"; the shared relaunch file when empty.
    std::function<std::optional<std::string>()> readRebootCode;
  };

  PKGInitialSessionCodeProvider();
  explicit PKGInitialSessionCodeProvider(Dependencies dependencies);

  // The code to start with, or none. A command-line or deep-link code also sets the launch mode; the restart
  // code is left in the store (the lifecycle delegate removes it when it uses it).
  std::optional<std::string> initialSessionCode();
  // Keeps the code of a "derezudaz" link whose text after the last "=" is 6, 9 or 12 letters or digits;
  // anything else leaves the provider as it was.
  void handleDeeplink(std::string_view url);
  // Whether the store holds any value under the restart key (text or not).
  bool hasRestartCode() const;

  std::optional<std::string> deeplinkCode() const;
  void setDeeplinkCode(std::optional<std::string> code);
  PKGApplicationLaunchMode appLaunchMode() const;
  void setAppLaunchMode(PKGApplicationLaunchMode mode);

  // The code a link carries when it is acceptable, else none.
  static std::optional<std::string> codeFromDeeplink(std::string_view url);

 private:
  const CommandLineArguments& arguments() const;
  UserDefaults& defaults() const;
  bool mayReadRebootCode() const;

  Dependencies dependencies_;
  mutable std::mutex mutex_;
  std::optional<std::string> deeplinkCode_;
  PKGApplicationLaunchMode appLaunchMode_ = PKGApplicationLaunchMode::regular;
};

}  // namespace orvanta
