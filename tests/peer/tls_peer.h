#pragma once

// The Node test peer with its TLS server, for the tests of the TLS hooks of the HTTP layer.

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"

namespace orvanta::test {

// Makes fresh test certificates and starts `peer` with its TLS server on them; their folder goes to
// `certificates` when given.
inline testing::AssertionResult startTlsPeer(PeerProcess& peer, std::string* certificates = nullptr) {
  auto dir = makeTestCertificates();
  if (!dir)
    return testing::AssertionFailure() << "openssl could not make the test certificates";
  if (certificates != nullptr)
    *certificates = *dir;
  PeerProcess::Options options;
  options.tlsDir = *dir;
  if (!peer.start(options))
    return testing::AssertionFailure() << "the Node test peer did not start (npm ci in tests/peer?)";
  return testing::AssertionSuccess();
}

// Requests the TLS server has seen so far (asked over plain HTTP, which it does not count); -1 when the peer
// did not say.
inline int tlsRequestsSeen(const PeerProcess& peer) {
  platform::net::HttpRequest request;
  request.url = peer.url() + "/tls-stats";
  auto body = std::make_shared<std::promise<std::string>>();
  auto future = body->get_future();
  auto call = platform::net::sendHttpRequest(
      std::move(request), [body](platform::net::HttpResponse r) { body->set_value(r.body); });
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the peer did not answer /tls-stats";
    return -1;
  }
  auto stats = nlohmann::json::parse(future.get(), nullptr, false);
  return stats.is_object() ? stats.value("requests", -1) + stats.value("upgrades", -1) : -1;
}

}  // namespace orvanta::test
