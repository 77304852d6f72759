#include "client/framework/crypto/certificate_info.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "client/framework/crypto/crypto_helpers.h"

namespace orvanta {
namespace {

// Runs a shell command made only of fixed texts and the test's own temporary path; its standard output.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CertificateInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-cert-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A self-signed certificate with `keyOptions` (as for `openssl req -newkey`), as DER.
  std::vector<uint8_t> makeCertificate(const std::string& keyOptions, const std::string& subject) {
    const auto d = dir_.string();
    run("openssl req -x509 -newkey " + keyOptions + " -nodes -days 1 -keyout " + d + "/key.pem -out " + d +
        "/cert.pem -subj '" + subject + "'");
    run("openssl x509 -in " + d + "/cert.pem -outform DER -out " + d + "/cert.der");
    return readBytes(dir_ / "cert.der");
  }

  std::filesystem::path dir_;
};

TEST_F(CertificateInfoTest, RsaCertificateGivesModulusIssuerAndFingerprint) {
  const auto der = makeCertificate("rsa:2048", "/C=DE/O=Orvanta Test/CN=pinned.example");
  ASSERT_FALSE(der.empty()) << "openssl could not make a certificate";
  const auto info = CertificateInfo::fromDer(der);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->issuerText, "DE, Orvanta Test, pinned.example");
  EXPECT_EQ(info->subjectText, "DE, Orvanta Test, pinned.example");

  // openssl prints the modulus in upper-case hex without the sign octet.
  std::string modulus = run("openssl x509 -in " + (dir_ / "cert.pem").string() + " -noout -modulus");
  ASSERT_EQ(modulus.rfind("Modulus=", 0), 0u);
  modulus = modulus.substr(8, modulus.find('\n') - 8);
  ASSERT_TRUE(info->rsaModulus);
  ASSERT_EQ(info->rsaModulus->size(), 256u);
  EXPECT_NE((*info->rsaModulus)[0], 0);
  EXPECT_EQ(hexString(*info->rsaModulus), [&] {
    std::string lower = modulus;
    for (char& c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }());

  std::string fingerprint =
      run("openssl x509 -in " + (dir_ / "cert.pem").string() + " -noout -fingerprint -sha256");
  fingerprint = fingerprint.substr(fingerprint.find('=') + 1);
  std::erase(fingerprint, ':');
  std::erase(fingerprint, '\n');
  EXPECT_EQ(info->sha256Fingerprint, fingerprint);
}

TEST_F(CertificateInfoTest, EllipticCurveKeyHasNoModulusAndGarbageIsNoCertificate) {
  const auto der = makeCertificate("ec -pkeyopt ec_paramgen_curve:prime256v1", "/CN=ec.example");
  ASSERT_FALSE(der.empty());
  const auto info = CertificateInfo::fromDer(der);
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->rsaModulus);
  EXPECT_EQ(info->issuerText, "ec.example");

  EXPECT_FALSE(CertificateInfo::fromDer({}));
  EXPECT_FALSE(CertificateInfo::fromDer({0x30, 0x82, 0x01}));
  auto truncated = der;
  truncated.resize(der.size() / 2);
  EXPECT_FALSE(CertificateInfo::fromDer(truncated));
}

TEST(Sha256UpperHexTest, KnownDigest) {
  EXPECT_EQ(sha256UpperHex({'a', 'b', 'c'}),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

}  // namespace
}  // namespace orvanta
