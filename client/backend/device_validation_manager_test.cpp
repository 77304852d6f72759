#include "client/backend/device_validation_manager.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "client/backend/extended_key_usage.h"
#include "platform/net/certificates/test_certificates.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using platform::net::StoredCertificate;

class ListStore final : public platform::net::CertificateStore {
 public:
  std::optional<std::vector<StoredCertificate>> list;
  std::optional<std::vector<StoredCertificate>> certificates() override { return list; }
};

TEST(ExtendedKeyUsageTest, FilterTextsMapToTheOidTheyRequire) {
  const struct {
    std::string filter;
    std::optional<std::string> required;
  } cases[] = {
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"*", std::nullopt},
      {"ANY", std::nullopt},
      {"All", std::nullopt},
      {"Client Authentication", "1.3.6.1.5.5.7.3.2"},
      {"client-auth", "1.3.6.1.5.5.7.3.2"},
      {" TLS Web Server Authentication ", "1.3.6.1.5.5.7.3.1"},
      {"code signing", "1.3.6.1.5.5.7.3.3"},
      {"E-mail Protection", "1.3.6.1.5.5.7.3.4"},
      {"timeStamping", "1.3.6.1.5.5.7.3.8"},
      {"OCSP Signing", "1.3.6.1.5.5.7.3.9"},
      {"1.2.840.113635.100.4.1", "1.2.840.113635.100.4.1"},
      // A name outside the table is compared as written (trimmed only).
      {"  Smart Card Logon ", "Smart Card Logon"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(requiredExtendedKeyUsage(c.filter), c.required) << "'" << c.filter << "'";
}

TEST(ExtendedKeyUsageTest, OidContentBytesDecodeToDottedText) {
  const struct {
    std::vector<uint8_t> bytes;
    std::optional<std::string> text;
  } cases[] = {
      {{0x2b, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x02}, "1.3.6.1.5.5.7.3.2"},
      {{0x2a, 0x86, 0x48, 0x86, 0xf7, 0x63, 0x64, 0x04, 0x01}, "1.2.840.113635.100.4.1"},
      {{0x2b}, "1.3"},
      {{}, std::nullopt},
      // The last group says more bytes follow.
      {{0x2b, 0x06, 0x81}, std::nullopt},
      // An arc of 57 bits is read, one of 58 is not.
      {{0x2b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}, "1.3.72057594037927935"},
      {{0x2b, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, "1.3.72057594037927936"},
      {{0x2b, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(oidFromDerContent(c.bytes), c.text);
}

class DeviceValidationTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    issuing_ = new platform::net::test::TestAuthority("Acme Device Issuing CA 2");
    stranger_ = new platform::net::test::TestAuthority("Stranger Root");
    auto& made = *new std::map<std::string, platform::net::test::TestCertificate>();
    made["client"] = issuing_->issue({"client", "clientAuth"});
    made["server"] = issuing_->issue({"server", "serverAuth"});
    made["noEku"] = issuing_->issue({"noEku", ""});
    made["custom"] = issuing_->issue({"custom", "1.2.3.4.5,clientAuth"});
    made["expired"] = issuing_->issue({"expired", "clientAuth", -7200, 3600});
    made["keyless"] = issuing_->issue({"keyless", "clientAuth"});
    made["untrusted"] = stranger_->issue({"untrusted", "clientAuth"});
    certificates_ = &made;
  }

  std::shared_ptr<ListStore> storeOf(const std::vector<std::string>& names) {
    auto store = std::make_shared<ListStore>();
    store->list.emplace();
    for (const auto& name : names)
      store->list->push_back({certificates_->at(name).der, name != "keyless"});
    return store;
  }

  // The names of the accepted certificates, in order.
  std::vector<std::string> accepted(const SupportConfig::Validation& options,
                                    const std::vector<std::string>& names) {
    DeviceValidationManager manager(options, {storeOf(names), {issuing_->pem()}, {}, {}});
    std::vector<std::string> result;
    for (const auto& pem : manager.validate()) {
      for (const auto& [name, certificate] : *certificates_) {
        if (DeviceValidationManager::pem(certificate.der) == pem)
          result.push_back(name);
      }
    }
    return result;
  }

  static inline platform::net::test::TestAuthority* issuing_ = nullptr;
  static inline platform::net::test::TestAuthority* stranger_ = nullptr;
  static inline std::map<std::string, platform::net::test::TestCertificate>* certificates_ = nullptr;
};

TEST_F(DeviceValidationTest, FiltersPickTheMatchingTrustedCertificates) {
  const std::vector<std::string> all = {"client",  "server",  "noEku",    "custom",
                                        "expired", "keyless", "untrusted"};
  using V = SupportConfig::Validation;
  const struct {
    const char* name;
    V options;
    std::vector<std::string> expected;
  } cases[] = {
      // Trust alone: the stranger's certificate and the expired one fail it.
      {"no filters",
       V{true, std::nullopt, "", false, "", "", false},
       {"client", "server", "noEku", "custom", "keyless"}},
      {"disabled", V{false, std::nullopt, "", false, "", "", false}, {}},
      {"issuer fragment in lower case",
       V{true, " acme device ", "", false, "", "", false},
       {"client", "server", "noEku", "custom", "keyless"}},
      {"issuer in the third field",
       V{true, std::nullopt, "", false, "", "Issuing CA", false},
       {"client", "server", "noEku", "custom", "keyless"}},
      {"no allowed issuer matches", V{true, "Other CA", "", false, "Stranger", "", false}, {}},
      {"EKU by name",
       V{true, std::nullopt, "Client Authentication", false, "", "", false},
       {"client", "custom", "keyless"}},
      {"EKU by OID", V{true, std::nullopt, "1.2.3.4.5", false, "", "", false}, {"custom"}},
      {"EKU any",
       V{true, std::nullopt, "any", false, "", "", false},
       {"client", "server", "noEku", "custom", "keyless"}},
      {"private key required",
       V{true, std::nullopt, "clientauth", true, "", "", false},
       {"client", "custom"}},
      {"expired rejected before trust",
       V{true, std::nullopt, "", false, "", "", true},
       {"client", "server", "noEku", "custom", "keyless"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(accepted(c.options, all), c.expected) << c.name;
}

TEST_F(DeviceValidationTest, DuplicatesCountOnceAndPemIsFramedInLinesOf64) {
  SupportConfig::Validation options;
  options.enabled = true;
  EXPECT_EQ(accepted(options, {"client", "client", "server", "client"}),
            (std::vector<std::string>{"client", "server"}));

  const auto& der = certificates_->at("client").der;
  const std::string pem = DeviceValidationManager::pem(der);
  EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
  EXPECT_EQ(pem.substr(pem.size() - 26), "\n-----END CERTIFICATE-----");
  std::string base64;
  size_t start = pem.find('\n') + 1;
  for (size_t end; (end = pem.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = pem.substr(start, end - start);
    EXPECT_LE(line.size(), 64u);
    base64 += line;
  }
  EXPECT_EQ(base64Decode(base64), der);
  EXPECT_EQ(DeviceValidationManager::fingerprint(der).size(), 40u);
  EXPECT_EQ(DeviceValidationManager::issuerCommonName(der), "Acme Device Issuing CA 2");
}

TEST_F(DeviceValidationTest, LogsSkipsAndTheCount) {
  test::LogCapture log;
  SupportConfig::Validation options;
  options.enabled = true;
  options.privateKeyFilter = true;
  EXPECT_EQ(accepted(options, {"keyless", "client"}), std::vector<std::string>{"client"});
  EXPECT_TRUE(log.waitFor("DeviceValidation", "Skipped: privateKeyFilter=true and cert has no private key"));
  EXPECT_TRUE(log.waitFor("DeviceValidation", "Found accepted cert"));
  EXPECT_TRUE(log.waitFor("DeviceValidation", "1 certs matched filters"));

  // An unreadable store ends in an empty list without a count.
  auto unreadable = std::make_shared<ListStore>();
  DeviceValidationManager manager(options, {unreadable, {}, {}, {}});
  EXPECT_TRUE(manager.validate().empty());
}

}  // namespace
TEST_F(DeviceValidationTest, TheConfiguredMachineFolderTakesThePlaceOfTheSystemOne) {
  const auto folder = std::filesystem::temp_directory_path() / ("device-certs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "device-certificates");
  std::ofstream(folder / "device-certificates" / "client.pem") << certificates_->at("client").certificatePem;
  auto store = DeviceValidationManager::defaultCertificateStore(folder / "device-certificates");
  auto listed = store->certificates();
  ASSERT_TRUE(listed.has_value());
  bool found = false;
  for (const auto& certificate : *listed)
    found = found || certificate.der == certificates_->at("client").der;
  EXPECT_TRUE(found);
  std::filesystem::remove_all(folder);
}

}  // namespace orvanta
