#include "client/backend/proxy/proxy_credential_flow.h"

#include <atomic>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

namespace net = platform::net;

constexpr std::string_view kProxyCredentialFlowComponent = "ProxyCredentials";

ApplicationLogger& proxyCredentialFlowLogger() {
  return Logging::shared().logger();
}

}  // namespace

ProxyCredentialFlow::ProxyCredentialFlow(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

bool ProxyCredentialFlow::promptShowing() const {
  std::lock_guard lock(mutex_);
  return promptShowing_;
}

void ProxyCredentialFlow::provideProxyCredentials(const ProxySpace& space, net::ProxyAuthAnswer answer) {
  if (auto stored = dependencies_.manager->proxyCredentialsStorage().credentials(space)) {
    answer(std::move(stored));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back({space, std::move(answer)});
    if (promptShowing_)
      return;
    promptShowing_ = true;
  }
  std::string message = "Enter proxy password for ";
  if (auto proxy = dependencies_.manager->activeProxy())
    message += proxy->host + ":" + std::to_string(proxy->port);
  proxyCredentialFlowLogger().info(
      kProxyCredentialFlowComponent,
      "Asking for the password of proxy " + space.host + ":" + std::to_string(space.port));
  std::weak_ptr<ProxyCredentialFlow> weak = weak_from_this();
  NotificationsExternalEvent event{NotificationsExternalEvent::RequestProxyUserPassword{
      std::move(message), [weak](bool ok, const std::string& user, const std::string& password) {
        if (auto self = weak.lock())
          self->verify(ok, user, password);
      }}};
  if (dependencies_.notify) {
    dependencies_.notify(std::move(event));
  } else {
    finish(false, std::nullopt);
  }
}

void ProxyCredentialFlow::verify(bool ok, const std::string& user, const std::string& password) {
  if (!ok) {
    proxyCredentialFlowLogger().info(kProxyCredentialFlowComponent,
                                     "The proxy password question was cancelled");
    finish(false, std::nullopt);
    return;
  }
  net::ProxyCredentials credentials{user, password};
  auto proxy = dependencies_.manager->activeProxy();
  if (!proxy) {
    // Nothing to try them on: the waiting challenges get them untested and nothing is stored.
    finish(false, credentials);
    return;
  }
  net::HttpRequest probe;
  probe.url = dependencies_.probeUrl ? dependencies_.probeUrl() : std::string();
  probe.timeout = dependencies_.probeTimeout;
  probe.connection.proxy = proxySettingsFor(proxy);
  probe.connection.tls.extraTrustAnchorsPem = dependencies_.trustAnchorsPem;
  // Answered like a connection would be, with one difference: the credentials under test, once.
  auto challenged = std::make_shared<std::atomic<bool>>(false);
  probe.connection.proxyAuthentication = [challenged, credentials](const net::ProxyChallenge& challenge,
                                                                   net::ProxyAuthAnswer answer) {
    if (challenge.previousFailureCount != 0) {
      answer(std::nullopt);
      return;
    }
    challenged->store(true);
    answer(credentials);
  };
  const ProxySpace space{proxy->host, proxy->port};
  std::weak_ptr<ProxyCredentialFlow> weak = weak_from_this();
  dependencies_.client->send(
      std::move(probe), [weak, challenged, credentials, space](net::HttpResponse response) {
        auto self = weak.lock();
        if (!self)
          return;
        // Any answer of the back end, error statuses included, means the proxy let the request through.
        if (!response.ok()) {
          proxyCredentialFlowLogger().warning(
              kProxyCredentialFlowComponent,
              "The proxy credentials were not accepted: " + response.errorText);
          self->finish(false, std::nullopt);
          return;
        }
        if (challenged->load())
          self->dependencies_.manager->proxyCredentialsStorage().store(space, credentials);
        self->finish(true, credentials, space);
      });
}

void ProxyCredentialFlow::finish(bool accepted,
                                 const std::optional<net::ProxyCredentials>& credentials,
                                 const std::optional<ProxySpace>& onlyFor) {
  std::vector<Waiting> waiting;
  {
    std::lock_guard lock(mutex_);
    promptShowing_ = false;
    waiting.swap(waiting_);
  }
  if (accepted) {
    proxyCredentialFlowLogger().info(kProxyCredentialFlowComponent, "The proxy accepted the credentials");
    if (dependencies_.credentialsAccepted)
      dependencies_.credentialsAccepted();
  }
  for (auto& entry : waiting) {
    // Credentials a proxy accepted are not offered to another one.
    const bool otherProxy = onlyFor && !(entry.space == *onlyFor);
    entry.answer(otherProxy ? std::optional<net::ProxyCredentials>() : credentials);
  }
}

}  // namespace orvanta
