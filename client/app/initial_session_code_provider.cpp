#include "client/app/initial_session_code_provider.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "client/app/masked_code.h"
#include "client/config/command_line_arguments.h"
#include "client/control/reboot/reboot_os_utils.h"
#include "client/control/reboot/reboot_os_utils_pkg.h"
#include "client/framework/storage/user_defaults.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

void logInfo(const std::string& message) {
  Logging::shared().logger().info(PKGInitialSessionCodeProvider::kComponent, message);
}

bool isAcceptedCodeLength(std::size_t length) {
  return length == 6 || length == 9 || length == 12;
}

bool isLetterOrDigit(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// "derezudaz:" in any case: URL schemes are compared without case.
bool hasDeeplinkScheme(std::string_view url) {
  const auto scheme = PKGInitialSessionCodeProvider::kDeeplinkScheme;
  if (url.size() <= scheme.size() || url[scheme.size()] != ':')
    return false;
  return std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::shared_ptr<PKGSessionExpirationHandler> PKGSessionExpirationHandler::forRun(bool loginWindowRun) {
  return std::make_shared<PKGSessionExpirationHandler>(
      [loginWindowRun] {
        RebootOSUtilsPKG::shared().removeSessionPlist();
        if (loginWindowRun)
          (void)RebootOSUtils::removeLoginWindowStep(std::nullopt);
      },
      loginWindowRun);
}

PKGSessionExpirationHandler::PKGSessionExpirationHandler()
    : PKGSessionExpirationHandler([] { RebootOSUtilsPKG::shared().removeSessionPlist(); }) {}

PKGSessionExpirationHandler::PKGSessionExpirationHandler(std::function<void()> removeSessionPlist,
                                                         bool loginWindowRun)
    : removeSessionPlist_(std::move(removeSessionPlist)), loginWindowRun_(loginWindowRun) {}

void PKGSessionExpirationHandler::handleSessionExpiration() {
  if (removeSessionPlist_)
    removeSessionPlist_();
}

PKGInitialSessionCodeProvider::PKGInitialSessionCodeProvider()
    : PKGInitialSessionCodeProvider(Dependencies{}) {}

PKGInitialSessionCodeProvider::PKGInitialSessionCodeProvider(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
  if (!dependencies_.readRebootCode)
    dependencies_.readRebootCode = [] { return RebootOSUtilsPKG::shared().readSessionCode(); };
}

const CommandLineArguments& PKGInitialSessionCodeProvider::arguments() const {
  return dependencies_.arguments ? *dependencies_.arguments : CommandLineArguments::shared();
}

UserDefaults& PKGInitialSessionCodeProvider::defaults() const {
  return dependencies_.defaults ? *dependencies_.defaults : UserDefaults::standard();
}

// Runs that exist only to rejoin a session after a restart: the login unit, the login window, and root runs
// the agent did not start. A service run as root never looks at the file: its session comes from the agent.
bool PKGInitialSessionCodeProvider::mayReadRebootCode() const {
  return arguments().isLoginRun() || arguments().isPreloginRun();
}

std::optional<std::string> PKGInitialSessionCodeProvider::initialSessionCode() {
  if (auto code = arguments().value("code")) {
    logInfo("Use session code from cmd param");
    setAppLaunchMode(PKGApplicationLaunchMode::commandline);
    return code;
  }
  {
    std::lock_guard lock(mutex_);
    if (deeplinkCode_) {
      logInfo("Use session code from Deeplink");
      appLaunchMode_ = PKGApplicationLaunchMode::deeplink;
      return deeplinkCode_;
    }
  }
  if (auto code = defaults().string(kSessionCodeBeforePermissionTriggeredRestartKey))
    return code;
  if (mayReadRebootCode()) {
    if (auto code = dependencies_.readRebootCode()) {
      logInfo("Use session code for reboot from user defaults");
      return code;
    }
  }
  return std::nullopt;
}

std::optional<std::string> PKGInitialSessionCodeProvider::codeFromDeeplink(std::string_view url) {
  if (!hasDeeplinkScheme(url))
    return std::nullopt;
  const auto separator = url.rfind('=');
  if (separator == std::string_view::npos)
    return std::nullopt;
  const auto piece = url.substr(separator + 1);
  if (!isAcceptedCodeLength(piece.size()) || !std::all_of(piece.begin(), piece.end(), isLetterOrDigit))
    return std::nullopt;
  return std::string(piece);
}

void PKGInitialSessionCodeProvider::handleDeeplink(std::string_view url) {
  // The link carries the code: only its length reaches the log.
  logInfo("Handle Deeplink URL: " + maskedCode(url));
  auto code = codeFromDeeplink(url);
  if (!code)
    return;
  logInfo("Set the session code from deeplink: " + maskedCode(*code));
  std::lock_guard lock(mutex_);
  deeplinkCode_ = std::move(code);
  appLaunchMode_ = PKGApplicationLaunchMode::deeplink;
}

bool PKGInitialSessionCodeProvider::hasRestartCode() const {
  return defaults().value(kSessionCodeBeforePermissionTriggeredRestartKey).has_value();
}

std::optional<std::string> PKGInitialSessionCodeProvider::deeplinkCode() const {
  std::lock_guard lock(mutex_);
  return deeplinkCode_;
}

void PKGInitialSessionCodeProvider::setDeeplinkCode(std::optional<std::string> code) {
  std::lock_guard lock(mutex_);
  deeplinkCode_ = std::move(code);
}

PKGApplicationLaunchMode PKGInitialSessionCodeProvider::appLaunchMode() const {
  std::lock_guard lock(mutex_);
  return appLaunchMode_;
}

void PKGInitialSessionCodeProvider::setAppLaunchMode(PKGApplicationLaunchMode mode) {
  std::lock_guard lock(mutex_);
  appLaunchMode_ = mode;
}

}  // namespace orvanta
