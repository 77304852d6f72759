#pragma once

// The Node test peer as the session server of the support client's socket (tests/peer/routes/session.js): one
// namespace per session id ("/s-..."), scripted join answers and server events, and the log of what each
// namespace received.

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"

namespace orvanta::test {

class SessionPeer final {
 public:
  bool start() {
    PeerProcess::Options options;
    return peer_.start(options);
  }

  // The socket's endpoint.
  std::string url() const { return peer_.url(); }
  // The peer's HTTP proxy (Basic "proxyuser" / "proxypass"); GET /stats on it counts challenges and tunnels.
  uint16_t proxyPort() const { return peer_.proxyPort(); }

  void script(const nlohmann::json& script) { control("POST", "/session/script", script.dump()); }
  void reset() { control("POST", "/session/reset", "{}"); }
  // How many sockets of the namespace got the event.
  int emit(const std::string& nsp,
           const std::string& event,
           const nlohmann::json& args = nlohmann::json::array()) {
    return count(control("POST", "/session/emit",
                         nlohmann::json{{"nsp", nsp}, {"event", event}, {"args", args}}.dump()));
  }
  int disconnect(const std::string& nsp) {
    return count(control("POST", "/session/disconnect", nlohmann::json{{"nsp", nsp}}.dump()));
  }
  int drop(const std::string& nsp) {
    return count(control("POST", "/session/drop", nlohmann::json{{"nsp", nsp}}.dump()));
  }

  // Keys keep the order in which they arrived, so payloads compare byte for byte.
  nlohmann::ordered_json log(const std::string& nsp) {
    auto parsed =
        nlohmann::ordered_json::parse(control("GET", "/session/log?nsp=" + nsp, ""), nullptr, false);
    return parsed.is_array() ? parsed : nlohmann::ordered_json::array();
  }
  // The entries of `event` in the namespace's log, once there are at least `count` of them (or when the time
  // is up).
  nlohmann::ordered_json waitForEvents(const std::string& nsp,
                                       const std::string& event,
                                       std::size_t count,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    nlohmann::ordered_json found = nlohmann::ordered_json::array();
    do {
      found = nlohmann::ordered_json::array();
      for (const auto& entry : log(nsp))
        if (entry.value("event", "") == event)
          found.push_back(entry);
      if (found.size() >= count)
        return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return found;
  }
  // The same for the entries whose first argument names `channel`: every channel publishes on the one
  // namespace, so a test waits for its own channel's events.
  nlohmann::ordered_json waitForChannelEvents(const std::string& nsp,
                                              const std::string& event,
                                              const std::string& channel,
                                              std::size_t count,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    nlohmann::ordered_json found = nlohmann::ordered_json::array();
    do {
      found = nlohmann::ordered_json::array();
      for (const auto& entry : log(nsp))
        if (entry.value("event", "") == event && entry.contains("args") && entry["args"].is_array() &&
            !entry["args"].empty() && entry["args"][0] == channel)
          found.push_back(entry);
      if (found.size() >= count)
        return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return found;
  }

 private:
  static int count(const std::string& body) {
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    return parsed.is_object() ? parsed.value("sockets", 0) : 0;
  }

  std::string control(const std::string& method, const std::string& path, std::string body) {
    platform::net::HttpRequest request;
    request.method = method;
    request.url = peer_.url() + path;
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
