#pragma once

// Certificates for the device-validation tests, made in memory with OpenSSL: a test authority and leaf
// certificates with chosen issuer, usages and validity, each with its EC key. Test code only.

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::net::test {

struct TestCertificate {
  std::vector<uint8_t> der;
  std::string certificatePem;
  std::string keyPem;
};

struct LeafFields {
  std::string subject = "device";
  // "clientAuth,serverAuth" or dotted OIDs; empty: no extended-key-usage extension.
  std::string extendedKeyUsage;
  long validFromSeconds = -3600;  // relative to now
  long validForSeconds = 86400;   // from the start
};

class TestAuthority final {
 public:
  explicit TestAuthority(const std::string& commonName) {
    key_ = newKey();
    certificate_ = X509_new();
    fill(certificate_, commonName, key_, -3600, 7 * 86400, 1);
    X509_set_issuer_name(certificate_, X509_get_subject_name(certificate_));
    add(certificate_, NID_basic_constraints, "critical,CA:TRUE");
    add(certificate_, NID_key_usage, "critical,keyCertSign,cRLSign");
    X509_sign(certificate_, key_, EVP_sha256());
  }
  ~TestAuthority() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
  }
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;

  std::string pem() const { return certificatePem(certificate_); }

  TestCertificate issue(const LeafFields& fields) {
    EVP_PKEY* key = newKey();
    X509* leaf = X509_new();
    fill(leaf, fields.subject, key, fields.validFromSeconds, fields.validForSeconds, ++serial_);
    X509_set_issuer_name(leaf, X509_get_subject_name(certificate_));
    add(leaf, NID_basic_constraints, "CA:FALSE");
    if (!fields.extendedKeyUsage.empty())
      add(leaf, NID_ext_key_usage, fields.extendedKeyUsage);
    X509_sign(leaf, key_, EVP_sha256());
    TestCertificate out;
    unsigned char* der = nullptr;
    const int length = i2d_X509(leaf, &der);
    out.der.assign(der, der + length);
    OPENSSL_free(der);
    out.certificatePem = certificatePem(leaf);
    out.keyPem = keyPem(key);
    X509_free(leaf);
    EVP_PKEY_free(key);
    return out;
  }

 private:
  static EVP_PKEY* newKey() { return EVP_EC_gen("P-256"); }

  static void fill(X509* certificate,
                   const std::string& subject,
                   EVP_PKEY* key,
                   long from,
                   long length,
                   long serial) {
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), from);
    X509_gmtime_adj(X509_getm_notAfter(certificate), from + length);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Orvanta Test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(subject.c_str()), -1, -1, 0);
  }

  static void add(X509* certificate, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }

  static std::string certificatePem(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    return drain(bio);
  }

  static std::string keyPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return drain(bio);
  }

  static std::string drain(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
  }

  EVP_PKEY* key_ = nullptr;
  X509* certificate_ = nullptr;
  long serial_ = 1;
};

}  // namespace platform::net::test
