#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "client/backend/proxy/proxy_manager.h"
#include "client/notifications/notifications_events.h"
#include "platform/net/http_client.h"

namespace orvanta {

// Gets credentials for a proxy that challenges a connection (REST or socket): a stored credential of that
// proxy answers at once; otherwise the user is asked once ("Enter proxy password for <host>:<port>"), the
// answer is tried with a request through the proxy (the probe), and only credentials the proxy accepted are
// stored and given to the waiting challenges. Challenges that arrive while the question is open wait for its
// outcome; a cancelled question or a failed probe ends them, so known-wrong credentials are never sent.
// Safe from any thread; never blocks the caller.
class ProxyCredentialFlow final : public ProxyCredentialDelegate,
                                  public std::enable_shared_from_this<ProxyCredentialFlow> {
 public:
  struct Dependencies {
    std::shared_ptr<ProxyManager> manager;
    // The notifications loop: receives the RequestProxyUserPassword question.
    std::function<void(NotificationsExternalEvent)> notify;
    std::shared_ptr<platform::net::HttpClient> client;
    // The address the probe asks (the back end's base address).
    std::function<std::string()> probeUrl;
    // Roots trusted besides the system's for the probe's TLS (the configuration's extra anchors).
    std::vector<std::string> trustAnchorsPem;
    // After credentials were accepted: the socket connects again and the media bridge stops.
    std::function<void()> credentialsAccepted;
    std::chrono::milliseconds probeTimeout{60000};
  };

  explicit ProxyCredentialFlow(Dependencies dependencies);

  void provideProxyCredentials(const ProxySpace& space, platform::net::ProxyAuthAnswer answer) override;

  bool promptShowing() const;

 private:
  struct Waiting {
    ProxySpace space;
    platform::net::ProxyAuthAnswer answer;
  };

  void verify(bool ok, const std::string& user, const std::string& password);
  // Ends the question and answers every waiting challenge: with `credentials`, or nothing for a challenge of
  // another proxy than `onlyFor`.
  void finish(bool accepted,
              const std::optional<platform::net::ProxyCredentials>& credentials,
              const std::optional<ProxySpace>& onlyFor = std::nullopt);

  const Dependencies dependencies_;
  mutable std::mutex mutex_;
  bool promptShowing_ = false;
  std::vector<Waiting> waiting_;
};

}  // namespace orvanta
