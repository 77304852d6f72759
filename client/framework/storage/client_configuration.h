#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// The settings the client is delivered with rather than built with: a JSON object in a file that belongs to
// root or to the user running the client and that nobody else may write. A file that fails these checks, or
// is not JSON, is ignored with a logged error. Values are never logged. A line whose first non-blank
// characters are "//" is a comment (a JSON text cannot hold a line break inside a string, so such a line is
// never part of a value).
//
//   { "APIBaseURL": "https://api.example.com", "EdgeAPIBaseURL": "https://edge.example.com",
//     "LiveAPIBaseURL": "...", "LiveEdgeAPIBaseURL": "...",
//     "signatureKeyPiece1": "<32 hex digits>", "signatureKeyPiece2": "<32 hex digits>", "UsedInTarsel": true,
//     "CrashReportDSN": "https://<key>@<host>/<project>", "UpdateFeedURL": "https://...",
//     "UpdatePublicEDKey": "<Base64 of the 32-byte Ed25519 public key>",
//     "PinnedKeyDigests": "<64 hex>,<64 hex>", "ExtraTrustAnchorsPEM": "-----BEGIN CERTIFICATE-----\n..." }
struct ClientConfiguration final {
  struct KeyPieces {
    std::string first;
    std::string second;
  };

  // The back-end base addresses, each when the file holds a text under its key (checked for length by their
  // reader, not here).
  std::optional<std::string> apiBaseURL;          // "APIBaseURL"
  std::optional<std::string> edgeAPIBaseURL;      // "EdgeAPIBaseURL"
  std::optional<std::string> liveAPIBaseURL;      // "LiveAPIBaseURL"
  std::optional<std::string> liveEdgeAPIBaseURL;  // "LiveEdgeAPIBaseURL"

  // Both pieces, each exactly 32 hex digits; otherwise nothing.
  std::optional<KeyPieces> signatureKeyPieces;
  // The allowed back-end server keys: SHA-256 digests of their RSA moduli, 64 upper-case hex characters each,
  // comma-separated ("PinnedKeyDigests"). Absent: nothing is pinned.
  std::optional<std::string> pinnedKeyDigests;
  // Root certificates (PEM) trusted for the back end besides the system's ("ExtraTrustAnchorsPEM").
  std::optional<std::string> extraTrustAnchorsPem;
  // Marks the copy of the client that is installed with the agent.
  bool usedInTarsel = false;
  // Each present only when the file holds a non-empty text under its key.
  std::optional<std::string> crashReportDSN;   // "CrashReportDSN": where crash reports go
  std::optional<std::string> updateFeedURL;    // "UpdateFeedURL": the update feed
  std::optional<std::string> updatePublicKey;  // "UpdatePublicEDKey": the key update archives are signed with

  // The agent's own keys (its file is read by the same rules, see agent/service/agent_configuration.h); each
  // present only when the file holds a non-empty text under its key.
  std::optional<std::string> tarselSocketURL;              // "TarselSocketURL": the agent's socket server
  std::optional<std::string> supportAppForTarselBundleId;  // "SUPPORT_APP_FOR_TARSEL_BUNDLE_ID"
  std::optional<std::string> wakeString;      // "WakeString": the datagram agents wake each other with
  std::optional<std::string> launchUnitName;  // "LaunchUnitName": the agent's user service unit
  // "RecorderExecutable": the activity recorder the client may talk to (its bus name's owner must run it).
  std::optional<std::string> recorderExecutable;
  // "RootSecretsFolder": where a run as root keeps the secrets it stores (proxy credentials); the system's
  // state folder of the client when absent.
  std::optional<std::string> rootSecretsFolder;
  // "DeviceCertificatesFolder": the machine's folder of device certificates (and of their keys, in
  // "device-keys" beside it) for device validation; /etc/orvanta/device-certificates when absent.
  std::optional<std::string> deviceCertificatesFolder;

  // What became of one file the configuration was looked for in.
  struct FileReading {
    enum class Result { notFound, ignored, read };
    std::filesystem::path file;
    Result result = Result::notFound;
    // Why an ignored file was ignored (the logged message).
    std::string reason;
  };

  // The system file; the user's file is $XDG_CONFIG_HOME/orvanta/client.json.
  static constexpr const char* kSystemFile = "/etc/orvanta/client.json";

  // The files looked at, in order: the one the environment variable ORVANTA_CLIENT_CONFIG names alone, else
  // the system file and, when it does not exist, the user's. Only the first existing one is read.
  static std::vector<std::filesystem::path> candidateFiles();
  // The file read: the last of candidateFiles().
  static std::filesystem::path defaultFile();

  // Reads `file`; a missing file gives the empty configuration without a message. `reading`, when given,
  // gets what became of the file.
  static ClientConfiguration load(const std::filesystem::path& file, FileReading* reading = nullptr);

  // The configuration of this process, read from defaultFile() on first use.
  static const ClientConfiguration& shared();
  // What became of the files looked at for shared(), in order.
  static const std::vector<FileReading>& sharedReadings();
};

}  // namespace orvanta
