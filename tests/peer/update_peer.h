#pragma once

// The update server and crash service of the Node test peer (tests/peer/update_routes.js), and what the
// update tests need around them: a test signing key, archives made on the fly, the pinned test certificate.
// Header-only; the test binary links OpenSSL's crypto library and libarchive.

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"

namespace orvanta::test {

// Sends a request to the peer and waits for its answer (30 s at most).
inline platform::net::HttpResponse sendAndWait(platform::net::HttpRequest request) {
  auto promise = std::make_shared<std::promise<platform::net::HttpResponse>>();
  auto future = promise->get_future();
  auto call = platform::net::sendHttpRequest(
      std::move(request), [promise](platform::net::HttpResponse r) { promise->set_value(std::move(r)); });
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    return {platform::net::HttpError::timeout, "no answer", 0, {}, {}};
  return future.get();
}

// Makes `bytes` available over TLS at /update/<name>.
inline bool putUpdateFile(const PeerProcess& peer, const std::string& name, std::string bytes) {
  platform::net::HttpRequest request;
  request.method = "PUT";
  request.url = peer.url() + "/update-files/" + name;
  request.body = std::move(bytes);
  const auto response = sendAndWait(std::move(request));
  return response.ok() && response.status == 200;
}

// The requests the peer has served under /update/: [{path, headers}].
inline nlohmann::json updateRequests(const PeerProcess& peer) {
  platform::net::HttpRequest request;
  request.url = peer.url() + "/update-requests";
  return nlohmann::json::parse(sendAndWait(std::move(request)).body, nullptr, false);
}

// The test server's self-signed certificate, pinned as a deployment would pin its own.
inline platform::net::ConnectionOptions pinnedTestConnection(const std::string& certificateFolder) {
  const std::string pem = readFile(certificateFolder + "/server.pem");
  std::string body;
  std::istringstream lines(pem);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("-----", 0) != 0)
      body += line;
  }
  const auto der = base64Decode(body).value_or(std::vector<uint8_t>{});
  platform::net::ConnectionOptions connection;
  connection.tls.verifyPeer = false;
  connection.tls.serverCertificateCheck = [der](const std::string&,
                                                const std::vector<platform::net::DerCertificate>& chain) {
    return !chain.empty() && chain[0] == der;
  };
  return connection;
}

// An Ed25519 key made for one test run.
class TestSigningKey final {
 public:
  TestSigningKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &key_);
    EVP_PKEY_CTX_free(context);
  }
  ~TestSigningKey() { EVP_PKEY_free(key_); }
  TestSigningKey(const TestSigningKey&) = delete;
  TestSigningKey& operator=(const TestSigningKey&) = delete;

  std::string publicKeyBase64() const {
    std::vector<uint8_t> raw(32);
    size_t size = raw.size();
    EVP_PKEY_get_raw_public_key(key_, raw.data(), &size);
    return base64Encode(raw);
  }

  std::string sign(const std::string& data) const {
    std::vector<uint8_t> signature(64);
    size_t size = signature.size();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_);
    EVP_DigestSign(context, signature.data(), &size, reinterpret_cast<const unsigned char*>(data.data()),
                   data.size());
    EVP_MD_CTX_free(context);
    return base64Encode(signature);
  }

 private:
  EVP_PKEY* key_ = nullptr;
};

// One entry of a test archive: a file with contents, a folder, or a link (symbolic or hard) to `target`.
// `mode` replaces the permission bits of a file or folder (set-id bits included) when not 0; `owner` names the
// entry's numeric owner and group when not negative.
struct ArchiveEntry {
  enum class Kind { file, folder, symlink, hardlink };
  Kind kind = Kind::file;
  std::string name;
  std::string contents;
  std::string target;
  unsigned mode = 0;
  long owner = -1;
};

// The file an installation tree names its build in, as an archive entry.
inline ArchiveEntry buildVersionEntry(const std::string& build) {
  return {ArchiveEntry::Kind::file, "build-version", build + "\n", ""};
}

// A gzip-compressed tar archive of the entries, names written exactly as given.
inline std::string makeTarGz(const std::vector<ArchiveEntry>& entries) {
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  archive_write_set_format_pax_restricted(writer);
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    switch (e.kind) {
      case ArchiveEntry::Kind::file:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0755);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.contents.size()));
        break;
      case ArchiveEntry::Kind::folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case ArchiveEntry::Kind::symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_perm(entry, 0777);
        archive_entry_set_symlink(entry, e.target.c_str());
        break;
      case ArchiveEntry::Kind::hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_hardlink(entry, e.target.c_str());
        break;
    }
    if (e.mode != 0)
      archive_entry_set_perm(entry, e.mode);
    if (e.owner >= 0) {
      archive_entry_set_uid(entry, e.owner);
      archive_entry_set_gid(entry, e.owner);
    }
    archive_write_header(writer, entry);
    if (e.kind == ArchiveEntry::Kind::file && !e.contents.empty())
      archive_write_data(writer, e.contents.data(), e.contents.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

// A feed with one item per (display version, build version, archive name, archive bytes, signature).
struct FeedItem {
  std::string displayVersion;
  std::string buildVersion;
  std::string archiveName;
  std::uint64_t length = 0;
  std::string signature;
  std::string os = "linux";
  std::string channel;
};

inline std::string makeFeed(const PeerProcess& peer, const std::vector<FeedItem>& items) {
  std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:ov="https://orvanta.invalid/update"><channel><title>Orvanta</title>)";
  for (const auto& item : items) {
    xml += "<item><title>" + item.displayVersion + "</title><ov:version>" + item.buildVersion +
           "</ov:version><ov:shortVersionString>" + item.displayVersion + "</ov:shortVersionString>";
    if (!item.channel.empty())
      xml += "<ov:channel>" + item.channel + "</ov:channel>";
    xml += "<enclosure url=\"" + peer.tlsUrl() + "/update/" + item.archiveName + "\" length=\"" +
           std::to_string(item.length) + "\" type=\"application/octet-stream\" ov:edSignature=\"" +
           item.signature + "\" ov:os=\"" + item.os + "\"/></item>";
  }
  return xml + "</channel></rss>";
}

}  // namespace orvanta::test
