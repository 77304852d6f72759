#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::update {

// One offered build of the feed.
struct UpdateItem {
  std::string title;
  std::string displayVersion;  // "5.2.1"
  std::string buildVersion;    // "1234": what versions are compared by
  std::string archiveUrl;
  std::uint64_t length = 0;  // bytes of the archive; 0 when the feed does not say
  std::string edSignature;   // Base64 of the archive's Ed25519 signature
  std::string channel;       // empty: the default channel
  std::string os;            // empty: any system

  bool operator==(const UpdateItem&) const = default;
};

// The whole feed.
struct Appcast {
  std::string title;
  std::vector<UpdateItem> items;

  // "<title> (<n> items)", for logs.
  std::string description() const;
};

// How far an offered update has come when it is offered.
enum class UpdateStage { notDownloaded, downloaded, installing };

// The user's answer to an offer.
enum class UpdateChoice { skip, install, dismiss };

struct UpdateError {
  enum class Code {
    feedNotLoaded,
    feedInvalid,
    noUpdate,
    downloadFailed,
    signatureInvalid,
    extractionFailed,
    // The unpacked archive names no build of its own, or one that is not newer than the running build.
    notNewerBuild,
    installFailed,
    notConfigured,
    // Raised by the program around the engine (an install already under way), never by the engine.
    installationInProgress,
  };
  Code code = Code::feedNotLoaded;
  std::string localizedDescription;
};

}  // namespace platform::update
