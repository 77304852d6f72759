#pragma once

#include <optional>
#include <string>

namespace orvanta {

// The answer of the start-support-stream request. Only the fields the framework reads; the back-end client
// decodes the full record.
struct SupportData {
  struct Config {
    struct Sessionfeatures {
      struct RecordingOptions {
        std::optional<std::string> downloadPageURL;
        bool operator==(const RecordingOptions&) const = default;
      };
      std::optional<RecordingOptions> recording_options;
      bool operator==(const Sessionfeatures&) const = default;
    };
    std::optional<Sessionfeatures> sessionfeatures;
    bool operator==(const Config&) const = default;
  };

  std::optional<std::string> hostAuthToken;
  std::optional<Config> config;
  // A message of the server; an answer that carries one is a failed start.
  std::optional<std::string> message;

  bool operator==(const SupportData&) const = default;

  // The record of a Live session, which has no start request: only the host token.
  static SupportData minimal(std::string hostAuthToken);

  // Field by field; the host token is masked.
  std::string description() const;
};

}  // namespace orvanta
