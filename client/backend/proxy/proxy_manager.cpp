#include "client/backend/proxy/proxy_manager.h"

#include <utility>

#include "client/backend/proxy/argument_wipe.h"
#include "client/config/command_line_arguments.h"
#include "client/config/proxy_endpoint.h"
#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kProxyManagerComponent = "ProxyManager";

ApplicationLogger& proxyManagerLogger() {
  return Logging::shared().logger();
}

std::string hostAndPort(const Proxy& proxy) {
  return proxy.host + ":" + std::to_string(proxy.port);
}

}  // namespace

ProxyManager::ProxyManager(Options options)
    : options_(std::move(options)),
      resolver_(options_.resolver ? options_.resolver : std::make_shared<DirectProxyResolving>()),
      credentialsStorage_(options_.credentialsStorage ? options_.credentialsStorage
                                                      : std::make_shared<ProxyCredentialsStorage>(nullptr)) {}

ProxyManager::Options ProxyManager::optionsFromCommandLine(const CommandLineArguments& arguments) {
  Options options;
  options.proxyURL = arguments.proxyURL();
  options.proxyUsername = arguments.proxyUsername();
  options.proxyPassword = arguments.proxyPassword();
  if (options.proxyPassword)
    wipeProcessArgumentValues("proxy_password");
  return options;
}

void ProxyManager::resolveProxy(std::optional<bool> applyResult, std::function<void()> completion) {
  if (!applyResult) {
    if (completion)
      completion();
    return;
  }
  if (options_.proxyURL) {
    if (auto endpoint = ProxyEndpoint::parse(*options_.proxyURL)) {
      Proxy proxy{ProxyType::https, endpoint->host, endpoint->port};
      {
        // Set before the result is handled, so a proxy given on the command line is never announced.
        std::lock_guard lock(mutex_);
        activeProxy_ = proxy;
      }
      handleResolution(*applyResult, ProxyResolution::through(std::move(proxy)), std::move(completion));
      return;
    }
    proxyManagerLogger().warning(kProxyManagerComponent,
                                 "The proxy_url option names no host; the system's proxy settings are used");
  }
  std::weak_ptr<ProxyManager> weak = weak_from_this();
  const bool apply = *applyResult;
  resolver_->resolve(options_.resolutionTargetURL,
                     [weak, apply, completion = std::move(completion)](ProxyResolution result) mutable {
                       if (auto self = weak.lock())
                         self->handleResolution(apply, result, std::move(completion));
                     });
}

void ProxyManager::handleResolution(bool applyResult,
                                    const ProxyResolution& result,
                                    std::function<void()> completion) {
  bool tell = false;
  std::optional<Proxy> told;
  {
    std::lock_guard lock(mutex_);
    if (!result.ok()) {
      tell = activeProxy_.has_value();
      activeProxy_.reset();
    } else if (applyResult && result.proxy) {
      tell = activeProxy_ != result.proxy;
      activeProxy_ = result.proxy;
      told = result.proxy;
    } else if (applyResult) {
      tell = activeProxy_.has_value();
      activeProxy_.reset();
    }
  }
  if (tell) {
    proxyManagerLogger().info(kProxyManagerComponent,
                              told ? "Proxy in use: " + hostAndPort(*told) : std::string("No proxy in use"));
    tellStateDelegate(told);
  }
  if (completion)
    completion();
}

void ProxyManager::tellStateDelegate(std::optional<Proxy> proxy) {
  std::shared_ptr<ProxyStateDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    delegate = stateDelegate_.lock();
  }
  if (delegate)
    delegate->proxyStateChanged(std::move(proxy));
}

std::optional<Proxy> ProxyManager::activeProxy() const {
  std::lock_guard lock(mutex_);
  return activeProxy_;
}

platform::net::ProxySettings ProxyManager::proxySettings() const {
  return proxySettingsFor(activeProxy());
}

void ProxyManager::fillConnection(platform::net::ConnectionOptions& connection) const {
  connection.proxy = proxySettings();
  connection.proxyAuthentication = proxyAuthHandler();
}

platform::net::ConnectionOptions ProxyManager::connectionOptions() const {
  platform::net::ConnectionOptions connection;
  fillConnection(connection);
  return connection;
}

platform::net::ProxyAuthHandler ProxyManager::proxyAuthHandler() const {
  std::weak_ptr<const ProxyManager> weak = weak_from_this();
  return [weak](const platform::net::ProxyChallenge& challenge, platform::net::ProxyAuthAnswer answer) {
    // Refused credentials are not offered again: the request ends instead of looping.
    if (challenge.previousFailureCount != 0) {
      proxyManagerLogger().warning(kProxyManagerComponent, "The proxy " + challenge.proxyHost + ":" +
                                                               std::to_string(challenge.proxyPort) +
                                                               " refused the credentials");
      answer(std::nullopt);
      return;
    }
    auto self = weak.lock();
    // Credentials given on the command line are the proxy credentials: an unattended client has nobody to ask.
    if (auto fromCommandLine = self ? self->commandLineCredentials() : std::nullopt) {
      answer(std::move(fromCommandLine));
      return;
    }
    auto delegate = self ? self->credentialsDelegate() : nullptr;
    if (!delegate) {
      answer(std::nullopt);
      return;
    }
    delegate->provideProxyCredentials({challenge.proxyHost, challenge.proxyPort}, std::move(answer));
  };
}

std::optional<platform::net::ProxyCredentials> ProxyManager::commandLineCredentials() const {
  if (options_.proxyUsername && options_.proxyPassword)
    return platform::net::ProxyCredentials{*options_.proxyUsername, *options_.proxyPassword};
  return std::nullopt;
}

std::optional<std::string> ProxyManager::proxyDescription() const {
  auto proxy = activeProxy();
  if (!proxy)
    return std::nullopt;
  std::string account = "N/A";
  if (auto fromCommandLine = commandLineCredentials())
    account = fromCommandLine->user;
  else if (auto stored = keychainProxyCredentials(proxy->host))
    account = stored->user;
  return "Proxy host: " + hostAndPort(*proxy) + "\nProxy credential: " + account;
}

std::optional<platform::net::ProxyCredentials> ProxyManager::keychainProxyCredentials(
    const std::string& host) const {
  return credentialsStorage_->credentialsForHost(host);
}

void ProxyManager::setStateDelegate(std::weak_ptr<ProxyStateDelegate> delegate) {
  std::lock_guard lock(mutex_);
  stateDelegate_ = std::move(delegate);
}

void ProxyManager::setCredentialsDelegate(std::weak_ptr<ProxyCredentialDelegate> delegate) {
  std::lock_guard lock(mutex_);
  credentialsDelegate_ = std::move(delegate);
}

std::shared_ptr<ProxyCredentialDelegate> ProxyManager::credentialsDelegate() const {
  std::lock_guard lock(mutex_);
  return credentialsDelegate_.lock();
}

}  // namespace orvanta
