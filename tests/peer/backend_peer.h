#pragma once

// The Node test peer as the client's REST back end (tests/peer/routes/backend.js) over HTTPS, with a private
// test authority: the server certificate for 127.0.0.1 is signed by "Orvanta Test CA", whose certificate the
// client is given as an extra trust anchor, so the machine's trust store is never touched.

#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"

namespace orvanta::test {

// The signature key pieces of the tests' client configuration (never used outside tests).
inline constexpr const char* kTestKeyPiece1 = "00112233445566778899aabbccddeeff";
inline constexpr const char* kTestKeyPiece2 = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// ca.pem, ca-key.pem, server.pem (CN and address 127.0.0.1, signed by the CA), server-key.pem and
// server.der in a fresh temporary folder that lasts until the test program ends.
inline std::optional<std::string> makeTestAuthority() {
  std::string pattern = "/tmp/orvanta-ca-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    return std::nullopt;
  const std::string dir = pattern;
  TestCertificateFolders::shared().add(dir);
  {
    std::ofstream extensions(dir + "/server.ext");
    extensions << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
  }
  const bool ok =
      runProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout",
                  dir + "/ca-key.pem", "-out", dir + "/ca.pem", "-subj",
                  "/O=Orvanta Test/CN=Orvanta Test CA"}) &&
      runProgram({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/server-key.pem",
                  "-out", dir + "/server.csr", "-subj", "/CN=127.0.0.1"}) &&
      runProgram({"openssl", "x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey",
                  dir + "/ca-key.pem", "-CAcreateserial", "-days", "2", "-out", dir + "/server.pem",
                  "-extfile", dir + "/server.ext"}) &&
      runProgram(
          {"openssl", "x509", "-in", dir + "/server.pem", "-outform", "DER", "-out", dir + "/server.der"}) &&
      runProgram({"openssl", "x509", "-in", dir + "/ca.pem", "-outform", "DER", "-out", dir + "/ca.der"});
  if (!ok)
    return std::nullopt;
  return dir;
}

// One request over plain HTTP (a peer's control port), a body sent as JSON; the answer's body, empty when none
// came within 20 seconds.
inline std::string plainHttpRequest(const std::string& method,
                                    const std::string& url,
                                    std::string body = {}) {
  platform::net::HttpRequest request;
  request.method = method;
  request.url = url;
  if (!body.empty())
    request.headers.push_back({"Content-Type", "application/json"});
  request.body = std::move(body);
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  auto call = platform::net::sendHttpRequest(
      std::move(request), [answer](platform::net::HttpResponse r) { answer->set_value(r.body); });
  if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    return {};
  return future.get();
}

class BackendPeer final {
 public:
  // False when openssl or node did not come up.
  bool start() {
    auto dir = makeTestAuthority();
    if (!dir)
      return false;
    dir_ = *dir;
    PeerProcess::Options options;
    options.tlsDir = dir_;
    options.extraArguments = {"--key-pieces", std::string(kTestKeyPiece1) + "," + kTestKeyPiece2};
    return peer_.start(options);
  }

  const std::string& certificates() const { return dir_; }
  std::string caPem() const { return readFile(dir_ + "/ca.pem"); }
  // The back end's base address (any path in front of the routes works).
  std::string baseUrl() const { return peer_.tlsUrl() + "/api"; }
  PeerProcess& process() { return peer_; }

  // Queues one answer for `route` ("support/connectsecure", "startSupportStream", ...).
  void script(nlohmann::json script) { control("POST", "/backend/script", script.dump()); }
  void reset() { control("POST", "/backend/reset", "{}"); }
  // Every request the routes received since the last reset.
  nlohmann::json requests() {
    return nlohmann::json::parse(control("GET", "/backend/requests", ""), nullptr, false);
  }

 private:
  // Over plain HTTP, which the TLS server's request count does not see.
  std::string control(const std::string& method, const std::string& path, std::string body) {
    return plainHttpRequest(method, peer_.url() + path, std::move(body));
  }

  PeerProcess peer_;
  std::string dir_;
};

}  // namespace orvanta::test
