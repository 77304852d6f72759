#include "platform/net/certificates/x509_facts.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

#include "base/hex.h"

namespace platform::net {
namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

X509Ptr parseDer(const std::vector<uint8_t>& der) {
  const unsigned char* cursor = der.data();
  X509Ptr certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  // Trailing bytes after the certificate mean the input was something else.
  if (certificate && cursor != der.data() + der.size())
    certificate.reset();
  return certificate;
}

std::string sha1Hex(const std::vector<uint8_t>& bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(bytes.data(), bytes.size(), digest);
  return orvanta::hexEncode(digest);
}

std::optional<std::string> commonNameOf(const X509_NAME* name) {
  if (name == nullptr)
    return std::nullopt;
  const int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (index < 0)
    return std::nullopt;
  const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, index);
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
  if (length < 0)
    return std::nullopt;
  std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
  OPENSSL_free(utf8);
  if (text.empty())
    return std::nullopt;
  return text;
}

std::optional<double> notAfterOf(const X509* certificate) {
  const ASN1_TIME* time = X509_get0_notAfter(certificate);
  std::tm parts{};
  if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1)
    return std::nullopt;
  return static_cast<double>(timegm(&parts));
}

std::optional<std::vector<std::vector<uint8_t>>> extendedKeyUsagesOf(X509* certificate) {
  int critical = -1;
  auto* usages =
      static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(certificate, NID_ext_key_usage, &critical, nullptr));
  if (usages == nullptr)
    return std::nullopt;
  std::vector<std::vector<uint8_t>> oids;
  for (int i = 0; i < sk_ASN1_OBJECT_num(usages); ++i) {
    const ASN1_OBJECT* object = sk_ASN1_OBJECT_value(usages, i);
    const unsigned char* data = OBJ_get0_data(object);
    const size_t length = OBJ_length(object);
    oids.emplace_back(data, data + length);
  }
  sk_ASN1_OBJECT_pop_free(usages, ASN1_OBJECT_free);
  return oids;
}

}  // namespace

std::optional<X509Facts> X509Facts::fromDer(const std::vector<uint8_t>& der) {
  X509Ptr certificate = parseDer(der);
  if (!certificate)
    return std::nullopt;
  X509Facts facts;
  facts.sha1Fingerprint = sha1Hex(der);
  facts.issuerCommonName = commonNameOf(X509_get_issuer_name(certificate.get()));
  facts.notAfter = notAfterOf(certificate.get());
  facts.extendedKeyUsageOids = extendedKeyUsagesOf(certificate.get());
  return facts;
}

orvanta::Expected<void> evaluateTrust(const std::vector<uint8_t>& der,
                                      const std::vector<std::string>& extraAnchorsPem,
                                      const std::vector<std::vector<uint8_t>>& intermediates) {
  X509Ptr certificate = parseDer(der);
  if (!certificate)
    return orvanta::Error{"not an X.509 certificate"};
  StorePtr store(X509_STORE_new());
  if (!store || X509_STORE_set_default_paths(store.get()) != 1)
    return orvanta::Error{"the system trust store could not be read"};
  for (const auto& pem : extraAnchorsPem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    while (bio) {
      X509Ptr anchor(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
      if (!anchor)
        break;
      X509_STORE_add_cert(store.get(), anchor.get());
    }
  }
  ERR_clear_error();
  STACK_OF(X509)* helpers = sk_X509_new_null();
  std::vector<X509Ptr> helperCertificates;
  for (const auto& bytes : intermediates) {
    if (auto helper = parseDer(bytes)) {
      sk_X509_push(helpers, helper.get());
      helperCertificates.push_back(std::move(helper));
    }
  }
  StoreContextPtr context(X509_STORE_CTX_new());
  orvanta::Expected<void> result;
  if (!context || X509_STORE_CTX_init(context.get(), store.get(), certificate.get(), helpers) != 1)
    result = orvanta::Error{"the trust evaluation could not start"};
  else if (X509_verify_cert(context.get()) != 1)
    result = orvanta::Error{X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()))};
  sk_X509_free(helpers);
  ERR_clear_error();
  return result;
}

}  // namespace platform::net
