#pragma once

// The Node test peer as the agent's REST back end (tests/peer/routes/agent_backend.js) over HTTPS, with the
// private test authority of backend_peer.h and the agent's own test key pieces.

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"
#include "tests/peer/backend_peer.h"
#include "tests/peer/peer_process.h"

namespace orvanta::test {

// The agent's key pieces in the tests' configuration (never used outside tests; not the client's).
inline constexpr const char* kAgentTestKeyPiece1 = "a0b1c2d3e4f5061728394a5b6c7d8e9f";
inline constexpr const char* kAgentTestKeyPiece2 = "13579bdf02468ace13579bdf02468ace";

class AgentBackendPeer final {
 public:
  bool start() {
    auto dir = makeTestAuthority();
    if (!dir)
      return false;
    dir_ = *dir;
    PeerProcess::Options options;
    options.tlsDir = dir_;
    options.extraArguments = {"--agent-key-pieces",
                              std::string(kAgentTestKeyPiece1) + "," + kAgentTestKeyPiece2};
    return peer_.start(options);
  }

  std::string caPem() const { return readFile(dir_ + "/ca.pem"); }
  std::string caFile() const { return dir_ + "/ca.pem"; }
  // An update feed address on the TLS port (routes of update_routes.js), and the requests made for it so far:
  // [{path, headers}].
  std::string updateFeedUrl() const { return peer_.tlsUrl() + "/update/agent-feed.xml"; }
  nlohmann::json updateRequests() {
    return nlohmann::json::parse(control("GET", "/update-requests", ""), nullptr, false);
  }
  std::string baseUrl() const { return peer_.tlsUrl() + "/tarsel"; }
  // The HTTP proxy that asks for Basic credentials (user "proxyuser", password "proxypass"), and a PAC file on
  // the plain port that sends every target through it.
  uint16_t proxyPort() const { return peer_.proxyPort(); }
  std::string proxyPacUrl() const {
    return peer_.url() + "/pac/loopback-proxy.pac?port=" + std::to_string(peer_.proxyPort());
  }
  // The proxy's counts: {"challenges": n, "tunnels": n}.
  nlohmann::json proxyStats() {
    return nlohmann::json::parse(get("http://127.0.0.1:" + std::to_string(peer_.proxyPort()) + "/stats"),
                                 nullptr, false);
  }

  void script(const nlohmann::json& script) { control("POST", "/tarsel-backend/script", script.dump()); }
  void reset() { control("POST", "/tarsel-backend/reset", "{}"); }
  nlohmann::json requests() {
    return nlohmann::json::parse(control("GET", "/tarsel-backend/requests", ""), nullptr, false);
  }

 private:
  std::string control(const std::string& method, const std::string& path, std::string body) {
    platform::net::HttpRequest request;
    request.method = method;
    request.url = peer_.url() + path;
    request.body = std::move(body);
    return send(std::move(request));
  }
  std::string get(std::string url) {
    platform::net::HttpRequest request;
    request.url = std::move(url);
    return send(std::move(request));
  }
  static std::string send(platform::net::HttpRequest request) {
    auto answer = std::make_shared<std::promise<std::string>>();
    auto future = answer->get_future();
    auto call = platform::net::sendHttpRequest(
        std::move(request), [answer](platform::net::HttpResponse r) { answer->set_value(r.body); });
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      return {};
    return future.get();
  }

  PeerProcess peer_;
  std::string dir_;
};

}  // namespace orvanta::test
