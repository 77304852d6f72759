#include "platform/net/certificates/pem_folder_certificate_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/file_io.h"
#include "base/log/log.h"

namespace platform::net {
namespace {

constexpr std::string_view kComponent = "CertificateStore";
constexpr size_t kMaxFileSize = size_t{1} << 20;

struct BioFree {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PemBioPtr = std::unique_ptr<BIO, BioFree>;
using PemX509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// Never asks for a pass phrase: an encrypted key is simply not usable here.
int noPassphrase(char*, int, int, void*) {
  return -1;
}

bool hasSuffix(const std::string& name, std::initializer_list<std::string_view> suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view suffix) {
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
}

// The regular files of `folder` with one of the suffixes, sorted by name; nothing when it is no directory.
std::optional<std::vector<std::filesystem::path>> filesOf(const std::filesystem::path& folder,
                                                          std::initializer_list<std::string_view> suffixes) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    return std::nullopt;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && !entry.is_symlink(error) &&
        hasSuffix(entry.path().filename().string(), suffixes))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The file's bytes, read without following a link; nothing for anything but a small regular file, or, with
// `privateOnly`, for a file that others than its owner may read.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, bool privateOnly) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0)
    return std::nullopt;
  struct stat info {};
  std::optional<std::string> text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) <= kMaxFileSize) {
    if (privateOnly && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
      platform::log(LogLevel::warning, kComponent,
                    "Skipped a private key file that others may read: " + path.filename().string());
    } else {
      std::string bytes;
      if (orvanta::file_io::readToEnd(fd, bytes, kMaxFileSize) == 0)
        text = std::move(bytes);
    }
  }
  ::close(fd);
  return text;
}

std::vector<PemX509Ptr> certificatesIn(const std::string& pem) {
  std::vector<PemX509Ptr> certificates;
  PemBioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  while (bio) {
    PemX509Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, noPassphrase, nullptr));
    if (!certificate)
      break;
    certificates.push_back(std::move(certificate));
  }
  ERR_clear_error();
  return certificates;
}

std::vector<KeyPtr> keysIn(const std::string& pem) {
  std::vector<KeyPtr> keys;
  PemBioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  while (bio) {
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassphrase, nullptr));
    if (!key)
      break;
    keys.push_back(std::move(key));
  }
  ERR_clear_error();
  return keys;
}

}  // namespace

PemFolderCertificateStore::PemFolderCertificateStore(std::vector<std::filesystem::path> certificateFolders,
                                                     std::vector<std::filesystem::path> keyFolders)
    : certificateFolders_(std::move(certificateFolders)), keyFolders_(std::move(keyFolders)) {}

std::optional<std::vector<StoredCertificate>> PemFolderCertificateStore::certificates() {
  std::vector<KeyPtr> keys;
  for (const auto& folder : keyFolders_) {
    for (const auto& file :
         filesOf(folder, {".pem", ".key"}).value_or(std::vector<std::filesystem::path>{})) {
      if (auto text = readSmallFile(file, true)) {
        for (auto& key : keysIn(*text))
          keys.push_back(std::move(key));
      }
    }
  }
  bool anyFolder = false;
  std::vector<StoredCertificate> result;
  for (const auto& folder : certificateFolders_) {
    auto files = filesOf(folder, {".pem", ".crt", ".cer"});
    if (!files)
      continue;
    anyFolder = true;
    for (const auto& file : *files) {
      auto text = readSmallFile(file, false);
      if (!text)
        continue;
      for (const auto& certificate : certificatesIn(*text)) {
        StoredCertificate stored;
        unsigned char* der = nullptr;
        const int length = i2d_X509(certificate.get(), &der);
        if (length <= 0)
          continue;
        stored.der.assign(der, der + length);
        OPENSSL_free(der);
        const EVP_PKEY* publicKey = X509_get0_pubkey(certificate.get());
        stored.hasPrivateKey =
            publicKey != nullptr && std::any_of(keys.begin(), keys.end(), [&](const KeyPtr& key) {
              return EVP_PKEY_eq(publicKey, key.get()) == 1;
            });
        result.push_back(std::move(stored));
      }
    }
  }
  ERR_clear_error();
  if (!anyFolder)
    return std::nullopt;
  return result;
}

}  // namespace platform::net
