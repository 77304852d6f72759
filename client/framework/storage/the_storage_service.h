#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/framework/services/service_base.h"
#include "client/framework/services/storage_service.h"
#include "client/framework/storage/storage_file.h"

namespace orvanta {

class ThreadDispatchQueue;

// The storage service: two maps mirrored in two JSON files of the shared support directory.
//
// "appStorage.json" (application values) is one pretty-printed JSON object with a member "version": "0.0.1"
// and one member per key. "sessionStorage.json" (session values) is one compact JSON object with a member per
// session identifier, each an object whose members hold the Base64 text of the key's JSON fragment
// ("dHJ1ZQ==" for true); each session loaded at start-up also gets the key "version", whose bytes are the
// plain text "0.0.1".
//
// The maps and the files are touched only on the service's own serial queue. Every change rewrites its whole
// file atomically. At start-up both files are loaded and written back once; an undecodable file is first kept
// as
// "<name>.corrupt". A file that is a symbolic link or belongs to another user is neither read nor written
// (logged under "StorageService"); the maps then live in memory only.
//
// Destroying the service writes out every change queued before; nothing that a setter accepted is dropped.
class TheStorageService final : public ServiceBase, public StorageService {
 public:
  static constexpr const char* kVersion = "0.0.1";

  struct Options {
    // Folder of both files; the shared support directory when none.
    std::optional<std::filesystem::path> directory;
    // See StorageFile::BeforeRename (tests simulate a crash with it).
    StorageFile::BeforeRename beforeRename;
  };

  // Files in the shared support directory; stops the program with "Failed to get shared directory path." when
  // there is none. Loading runs on the queue: the constructor returns at once.
  TheStorageService(std::string appFileName, std::string sessionFileName);
  TheStorageService(std::string appFileName, std::string sessionFileName, Options options);
  ~TheStorageService() override;

  TheStorageService(const TheStorageService&) = delete;
  TheStorageService& operator=(const TheStorageService&) = delete;

  const std::filesystem::path& appFileURL() const { return appFileURL_; }
  const std::filesystem::path& sessionFileURL() const { return sessionFileURL_; }

  std::optional<nlohmann::json> appStorageJSON(const std::string& key) override;
  void setAppStorageJSON(const std::string& key, nlohmann::json value) override;
  void removeAppStorageValue(const std::string& key) override;

  std::optional<std::string> sessionValueJSONText(const std::string& sessionID,
                                                  const std::string& key) override;
  void setSessionValueJSONText(const std::string& sessionID,
                               const std::string& key,
                               std::optional<std::string> jsonText) override;
  void removeSessionValue(const std::string& sessionID, const std::string& key) override;
  using StorageService::removeSessionValue;
  void removeSession(const std::string& sessionID) override;

 private:
  struct State;

  std::filesystem::path appFileURL_;
  std::filesystem::path sessionFileURL_;
  // Touched only on `storageQueue_`.
  std::unique_ptr<State> state_;
  std::unique_ptr<ThreadDispatchQueue> storageQueue_;
};

}  // namespace orvanta
