#include "platform/net/certificates/pem_folder_certificate_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/net/certificates/test_certificates.h"
#include "platform/net/certificates/x509_facts.h"

namespace platform::net {
namespace {

class PemFolderCertificateStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvanta-certstore-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "certs");
    std::filesystem::create_directories(root_ / "keys");
    ::chmod((root_ / "keys").c_str(), 0700);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void write(const std::filesystem::path& path, const std::string& text, mode_t mode = 0600) {
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
  }

  std::filesystem::path root_;
};

TEST_F(PemFolderCertificateStoreTest, ReadsEveryCertificateAndMatchesPrivateKeys) {
  test::TestAuthority authority("Store Test CA");
  const auto first = authority.issue({"first", "clientAuth"});
  const auto second = authority.issue({"second", ""});
  const auto third = authority.issue({"third", ""});
  // Two certificates in one file, one in another; a file of another kind is not read.
  write(root_ / "certs" / "a.pem", first.certificatePem + second.certificatePem, 0644);
  write(root_ / "certs" / "b.crt", third.certificatePem, 0644);
  write(root_ / "certs" / "notes.txt", third.certificatePem, 0644);
  write(root_ / "keys" / "first.key", first.keyPem);
  // A key others may read is not used; neither is a link to a key.
  write(root_ / "keys" / "second.pem", second.keyPem, 0644);
  write(root_ / "third-key.pem", third.keyPem);
  std::filesystem::create_symlink(root_ / "third-key.pem", root_ / "keys" / "third.pem");

  PemFolderCertificateStore store({root_ / "missing", root_ / "certs"}, {root_ / "keys"});
  auto certificates = store.certificates();
  ASSERT_TRUE(certificates.has_value());
  ASSERT_EQ(certificates->size(), 3u);
  EXPECT_EQ((*certificates)[0].der, first.der);
  EXPECT_TRUE((*certificates)[0].hasPrivateKey);
  EXPECT_EQ((*certificates)[1].der, second.der);
  EXPECT_FALSE((*certificates)[1].hasPrivateKey);
  EXPECT_EQ((*certificates)[2].der, third.der);
  EXPECT_FALSE((*certificates)[2].hasPrivateKey);
}

TEST_F(PemFolderCertificateStoreTest, NoReadableFolderIsAnUnreadableStore) {
  PemFolderCertificateStore store({root_ / "missing"}, {});
  EXPECT_FALSE(store.certificates().has_value());
  PemFolderCertificateStore empty({root_ / "certs"}, {});
  ASSERT_TRUE(empty.certificates().has_value());
  EXPECT_TRUE(empty.certificates()->empty());
}

TEST(X509FactsTest, ReadsIssuerExpiryAndUsagesAndJudgesTrust) {
  test::TestAuthority authority("Facts CA");
  test::TestAuthority other("Other CA");
  const auto leaf = authority.issue({"leaf", "clientAuth,1.2.3.4"});
  auto facts = X509Facts::fromDer(leaf.der);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->issuerCommonName, "Facts CA");
  ASSERT_TRUE(facts->extendedKeyUsageOids.has_value());
  EXPECT_EQ(facts->extendedKeyUsageOids->size(), 2u);
  EXPECT_EQ(facts->extendedKeyUsageOids->at(1), (std::vector<uint8_t>{0x2a, 0x03, 0x04}));
  ASSERT_TRUE(facts->notAfter.has_value());
  EXPECT_GT(*facts->notAfter, static_cast<double>(::time(nullptr)));

  EXPECT_FALSE(X509Facts::fromDer({0x30, 0x03, 0x02, 0x01, 0x00}).has_value());
  EXPECT_FALSE(X509Facts::fromDer(authority.issue({"noEku", ""}).der)->extendedKeyUsageOids.has_value());

  EXPECT_TRUE(evaluateTrust(leaf.der, {authority.pem()}));
  const auto refused = evaluateTrust(leaf.der, {other.pem()});
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().message.empty());
  const auto expired = authority.issue({"old", "", -7200, 3600});
  EXPECT_FALSE(evaluateTrust(expired.der, {authority.pem()}));
}

}  // namespace
}  // namespace platform::net
