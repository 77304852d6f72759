#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/backend/proxy/proxy.h"
#include "client/backend/proxy/proxy_credentials_storage.h"
#include "client/backend/proxy/proxy_resolving.h"
#include "platform/net/http_types.h"

namespace orvanta {

class CommandLineArguments;

// Told when the active proxy changes (the transport loop, which hops onto its own thread).
class ProxyStateDelegate {
 public:
  virtual ~ProxyStateDelegate() = default;
  virtual void proxyStateChanged(std::optional<Proxy> proxy) = 0;
};

// Answers a proxy's first challenge of a request: with credentials, or with nothing to end the request. May
// answer later and from any thread; must return at once.
class ProxyCredentialDelegate {
 public:
  virtual ~ProxyCredentialDelegate() = default;
  virtual void provideProxyCredentials(const ProxySpace& space, platform::net::ProxyAuthAnswer answer) = 0;
};

// The one place that knows which proxy the process uses. It decides the proxy (the command line's
// `proxy_url`, else the resolver for a fixed public target), keeps it as the active proxy, hands it to every
// connection as it starts (`connectionOptions`) and tells its state delegate when it changes. It also holds the
// proxy credentials and answers proxy challenges through its credential delegate. Safe from any thread.
class ProxyManager final : public std::enable_shared_from_this<ProxyManager> {
 public:
  struct Options {
    // The command line's `proxy_url`, `proxy_username` and `proxy_password`.
    std::optional<std::string> proxyURL;
    std::optional<std::string> proxyUsername;
    std::optional<std::string> proxyPassword;
    // DirectProxyResolving when null.
    std::shared_ptr<ProxyResolving> resolver;
    // A memory-only store when null.
    std::shared_ptr<ProxyCredentialsStorage> credentialsStorage;
    std::string resolutionTargetURL = kResolutionTargetURL;
  };

  // The command line's proxy options (`arguments` holds its own copy); `proxy_password` is then wiped from
  // this process's argument vector.
  static Options optionsFromCommandLine(const CommandLineArguments& arguments);

  static constexpr const char* kResolutionTargetURL = "https://www.example.com";
  static constexpr const char* kUserAgent = "mac/orvanta";

  explicit ProxyManager(Options options);

  ProxyManager(const ProxyManager&) = delete;
  ProxyManager& operator=(const ProxyManager&) = delete;

  const std::string& userAgent() const { return userAgent_; }

  // `applyResult` absent: only runs the completion. false: resolves, keeping only a failure (which clears
  // the active proxy). true: resolves and applies the result. The completion runs last, on the thread where
  // the resolution finished.
  void resolveProxy(std::optional<bool> applyResult, std::function<void()> completion = {});
  void handleResolution(bool applyResult, const ProxyResolution& result, std::function<void()> completion);

  std::optional<Proxy> activeProxy() const;
  // The active proxy as connections use it; direct without one.
  platform::net::ProxySettings proxySettings() const;
  // The proxy and the proxy-authentication hook for a connection about to start.
  void fillConnection(platform::net::ConnectionOptions& connection) const;
  platform::net::ConnectionOptions connectionOptions() const;
  // Answers a proxy challenge: a repeated one (the credentials were refused) and any without a credential
  // delegate end the request; otherwise the credential delegate decides.
  platform::net::ProxyAuthHandler proxyAuthHandler() const;

  // "Proxy host: <host>:<port>\nProxy credential: <account or N/A>"; nothing without an active proxy. Never
  // holds a password.
  std::optional<std::string> proxyDescription() const;
  // The stored account and password for a proxy host.
  std::optional<platform::net::ProxyCredentials> keychainProxyCredentials(const std::string& host) const;
  // The command line's user name and password, when both were given.
  std::optional<platform::net::ProxyCredentials> commandLineCredentials() const;

  ProxyCredentialsStorage& proxyCredentialsStorage() const { return *credentialsStorage_; }
  const std::shared_ptr<ProxyResolving>& resolver() const { return resolver_; }

  void setStateDelegate(std::weak_ptr<ProxyStateDelegate> delegate);
  void setCredentialsDelegate(std::weak_ptr<ProxyCredentialDelegate> delegate);
  std::shared_ptr<ProxyCredentialDelegate> credentialsDelegate() const;

 private:
  void tellStateDelegate(std::optional<Proxy> proxy);

  const std::string userAgent_ = kUserAgent;
  const Options options_;
  const std::shared_ptr<ProxyResolving> resolver_;
  const std::shared_ptr<ProxyCredentialsStorage> credentialsStorage_;

  mutable std::mutex mutex_;
  std::optional<Proxy> activeProxy_;
  std::weak_ptr<ProxyStateDelegate> stateDelegate_;
  std::weak_ptr<ProxyCredentialDelegate> credentialsDelegate_;
};

}  // namespace orvanta
