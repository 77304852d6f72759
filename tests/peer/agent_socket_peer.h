#pragma once

// The Node test peer as the agent's socket server (tests/peer/routes/agent_socket.js): namespace "/client",
// scripted handshake and keepalive answers, the service's requests and the log of what the agent sent.

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"

namespace orvanta::test {

class AgentSocketPeer final {
 public:
  bool start() { return peer_.start(PeerProcess::Options{}); }

  std::string url() const { return peer_.url(); }
  // The HTTP proxy that asks for Basic credentials (user "proxyuser", password "proxypass"), a PAC file naming
  // it, and its counts {"challenges": n, "tunnels": n}.
  uint16_t proxyPort() const { return peer_.proxyPort(); }
  std::string proxyPacUrl() const {
    return peer_.url() + "/pac/loopback-proxy.pac?port=" + std::to_string(peer_.proxyPort());
  }
  nlohmann::json proxyStats() {
    return nlohmann::json::parse(
        send("GET", "http://127.0.0.1:" + std::to_string(peer_.proxyPort()) + "/stats", ""), nullptr, false);
  }

  void script(const nlohmann::json& script) { control("POST", "/agent-socket/script", script.dump()); }
  void reset() { control("POST", "/agent-socket/reset", "{}"); }
  int emit(const std::string& event, const nlohmann::json& args = nlohmann::json::array()) {
    return count(
        control("POST", "/agent-socket/emit", nlohmann::json{{"event", event}, {"args", args}}.dump()));
  }
  // One "client" message from the service.
  int send(const nlohmann::json& message) { return emit("client", nlohmann::json::array({message})); }
  int ping() { return count(control("POST", "/agent-socket/ping", "{}")); }
  int disconnect() { return count(control("POST", "/agent-socket/disconnect", "{}")); }
  int drop() { return count(control("POST", "/agent-socket/drop", "{}")); }

  nlohmann::ordered_json log() {
    auto parsed = nlohmann::ordered_json::parse(control("GET", "/agent-socket/log", ""), nullptr, false);
    return parsed.is_array() ? parsed : nlohmann::ordered_json::array();
  }
  // The agent's "client" messages with this action, in order.
  nlohmann::ordered_json messages(const std::string& action) {
    auto found = nlohmann::ordered_json::array();
    for (const auto& entry : log())
      if (entry.value("event", "") == "client" && entry.contains("args") && entry["args"].is_array() &&
          !entry["args"].empty() && entry["args"][0].is_object() &&
          entry["args"][0].value("action", "") == action)
        found.push_back(entry["args"][0]);
    return found;
  }
  std::size_t countEvents(const std::string& event) {
    std::size_t n = 0;
    for (const auto& entry : log())
      n += entry.value("event", "") == event;
    return n;
  }
  // Waits until at least `count` messages of `action` arrived; answers them (fewer on time-out).
  nlohmann::ordered_json waitForMessages(const std::string& action,
                                         std::size_t count,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto found = messages(action);
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      found = messages(action);
    }
    return found;
  }
  bool waitForEvents(const std::string& event,
                     std::size_t count,
                     std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (countEvents(event) < count) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

 private:
  static int count(const std::string& body) {
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    return parsed.is_object() ? parsed.value("sockets", 0) : 0;
  }

  std::string control(const std::string& method, const std::string& path, std::string body) {
    return send(method, peer_.url() + path, std::move(body));
  }

  static std::string send(const std::string& method, std::string url, std::string body) {
    platform::net::HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.body = std::move(body);
    auto answer = std::make_shared<std::promise<std::string>>();
    auto future = answer->get_future();
    auto call = platform::net::sendHttpRequest(
        std::move(request), [answer](platform::net::HttpResponse r) { answer->set_value(r.body); });
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      return {};
    return future.get();
  }

  PeerProcess peer_;
};

}  // namespace orvanta::test
