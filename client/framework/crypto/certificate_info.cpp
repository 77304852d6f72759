#include "client/framework/crypto/certificate_info.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cctype>
#include <memory>

#include "client/framework/crypto/crypto_helpers.h"

namespace orvanta {
namespace {

std::string nameText(const X509_NAME* name) {
  std::string text;
  if (name == nullptr)
    return text;
  const int count = X509_NAME_entry_count(name);
  for (int i = 0; i < count; ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
    if (i > 0)
      text += ", ";
    if (length > 0)
      text.append(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
  }
  return text;
}

std::optional<std::vector<uint8_t>> rsaModulusOf(X509* certificate) {
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
    return std::nullopt;
  BIGNUM* modulus = nullptr;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &modulus) != 1 || modulus == nullptr)
    return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(BN_num_bytes(modulus)));
  BN_bn2bin(modulus, bytes.data());
  BN_free(modulus);
  return bytes;
}

}  // namespace

std::string sha256UpperHex(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> digest(SHA256_DIGEST_LENGTH);
  SHA256(bytes.data(), bytes.size(), digest.data());
  std::string hex = hexString(digest);
  for (char& c : hex)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

std::optional<CertificateInfo> CertificateInfo::fromDer(const std::vector<uint8_t>& der) {
  const unsigned char* cursor = der.data();
  std::unique_ptr<X509, decltype(&X509_free)> certificate(
      d2i_X509(nullptr, &cursor, static_cast<long>(der.size())), &X509_free);
  if (!certificate)
    return std::nullopt;
  CertificateInfo info;
  info.rsaModulus = rsaModulusOf(certificate.get());
  info.issuerText = nameText(X509_get_issuer_name(certificate.get()));
  info.subjectText = nameText(X509_get_subject_name(certificate.get()));
  info.sha256Fingerprint = sha256UpperHex(der);
  return info;
}

}  // namespace orvanta
