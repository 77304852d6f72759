#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvanta {

// The settings the client is delivered with rather than built with: a JSON object in a file that belongs to
// root or to the user running the client and that nobody else may write. A file that fails these checks, or
// is not JSON, is ignored with a logged error. Values are never logged.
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

  // Set by the environment variable ORVANTA_CLIENT_CONFIG, else /etc/orvanta/client.json when that file
  // exists, else $XDG_CONFIG_HOME/orvanta/client.json.
  static std::filesystem::path defaultFile();

  // Reads `file`; a missing file gives the empty configuration without a message.
  static ClientConfiguration load(const std::filesystem::path& file);

  // The configuration of this process, read from defaultFile() on first use.
  static const ClientConfiguration& shared();
};

}  // namespace orvanta
