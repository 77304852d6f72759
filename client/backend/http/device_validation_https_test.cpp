// A certificate picked by device validation, with its key from the key folder, proves the device to a real
// HTTPS server that asks for a client certificate (the Node test peer's TLS server).

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "client/backend/device_validation_manager.h"
#include "platform/net/certificates/pem_folder_certificate_store.h"
#include "platform/net/certificates/test_certificates.h"
#include "platform/net/http_client.h"
#include "tests/peer/tls_peer.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
namespace net = platform::net;

TEST(DeviceValidationHttpsTest, AcceptedCertificateAndItsKeyAuthenticateTheDevice) {
  test::PeerProcess peer;
  std::string peerCertificates;
  ASSERT_TRUE(test::startTlsPeer(peer, &peerCertificates));

  char pattern[] = "/tmp/orvanta-device-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  std::filesystem::create_directories(root / "certs");
  std::filesystem::create_directories(root / "keys");
  net::test::TestAuthority authority("Acme Device CA");
  const auto device = authority.issue({"device-17", "clientAuth"});
  const auto other = authority.issue({"web-server", "serverAuth"});
  std::ofstream(root / "certs" / "device.pem") << device.certificatePem << other.certificatePem;
  std::ofstream(root / "keys" / "device.key") << device.keyPem;
  ::chmod((root / "keys" / "device.key").c_str(), 0600);

  SupportConfig::Validation options;
  options.enabled = true;
  options.commonNameFilter = "acme device";
  options.ekuFilter = "Client Authentication";
  options.privateKeyFilter = true;
  options.rejectExpiredDate = true;
  DeviceValidationManager manager(options, {std::make_shared<net::PemFolderCertificateStore>(
                                                std::vector{root / "certs"}, std::vector{root / "keys"}),
                                            {authority.pem()},
                                            {},
                                            {}});
  const auto accepted = manager.validate();
  ASSERT_EQ(accepted.size(), 1u);

  net::HttpRequest request;
  request.url = peer.tlsUrl() + "/client-cert";
  request.connection.tls.extraTrustAnchorsPem = {test::readFile(peerCertificates + "/server.pem")};
  request.connection.tls.clientCertificate = net::ClientCertificate{accepted[0], device.keyPem};
  std::promise<net::HttpResponse> answer;
  auto call = net::sendHttpRequest(request, [&](net::HttpResponse response) { answer.set_value(response); });
  auto future = answer.get_future();
  ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
  const auto response = future.get();
  ASSERT_TRUE(response.ok()) << response.errorText;
  EXPECT_EQ(nlohmann::json::parse(response.body, nullptr, false)["cn"], "device-17");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace orvanta
