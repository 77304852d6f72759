#include "client/framework/storage/the_storage_service.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/ordered_map.hpp>

#include "base/base64.h"
#include "base/bounded_json.h"
#include "base/path_utilities.h"
#include "base/thread_dispatch_queue.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kStorageServiceComponent = "StorageService";

using SessionValues = nlohmann::ordered_map<std::string, std::string>;
using SessionMap = nlohmann::ordered_map<std::string, SessionValues>;

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

// Texts that JSON can carry: a key or identifier that is not UTF-8 would make every later save of its file
// fail.
bool isJSONText(const std::string& text) {
  return storageJSONText(nlohmann::json(text)).has_value();
}

std::optional<nlohmann::json> toPlainJSON(const nlohmann::ordered_json& value) {
  try {
    return nlohmann::json::parse(value.dump());
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<nlohmann::ordered_json> toOrderedJSON(const nlohmann::json& value) {
  try {
    return nlohmann::ordered_json::parse(value.dump());
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<SessionMap> decodeSessionMap(const std::string& bytes) {
  auto root = parseBoundedJSON<nlohmann::ordered_json>(bytes);
  if (root.is_discarded() || !root.is_object())
    return std::nullopt;
  SessionMap sessions;
  for (const auto& [sessionID, values] : root.items()) {
    if (!values.is_object())
      return std::nullopt;
    SessionValues decoded;
    for (const auto& [key, text] : values.items()) {
      if (!text.is_string())
        return std::nullopt;
      auto bytesOfValue = base64Decode(text.get_ref<const std::string&>());
      if (!bytesOfValue)
        return std::nullopt;
      decoded[key] = std::string(bytesOfValue->begin(), bytesOfValue->end());
    }
    sessions[sessionID] = std::move(decoded);
  }
  return sessions;
}

std::optional<std::string> encodeSessionMap(const SessionMap& sessions) {
  auto root = nlohmann::ordered_json::object();
  for (const auto& [sessionID, values] : sessions) {
    auto encoded = nlohmann::ordered_json::object();
    for (const auto& [key, bytes] : values)
      encoded[key] = base64Encode(std::string_view(bytes));
    root[sessionID] = std::move(encoded);
  }
  try {
    return root.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::filesystem::path sharedDirectoryOrStop() {
  auto directory = PathUtilities::sharedSupportDirectory();
  if (directory)
    return *directory;
  constexpr const char* kMessage = "Failed to get shared directory path.";
  logger().fatal(kStorageServiceComponent, kMessage);
  logger().flush();
  std::fprintf(stderr, "%s\n", kMessage);
  std::abort();
}

}  // namespace

struct TheStorageService::State {
  State(std::filesystem::path appPath,
        std::filesystem::path sessionPath,
        const StorageFile::BeforeRename& hook)
      : appFile(std::move(appPath), hook), sessionFile(std::move(sessionPath), hook) {}

  // One storage file with what the service remembers about it.
  struct File {
    File(std::filesystem::path path, const StorageFile::BeforeRename& hook) : file(std::move(path), hook) {}
    StorageFile file;
    // A refusal is logged once until the file becomes usable again.
    bool refusalLogged = false;
    // Set when an unreadable or undecodable file could not be kept aside: it is then left alone for the run.
    bool leftAlone = false;
  };

  File appFile;
  File sessionFile;
  nlohmann::ordered_json appStorage = nlohmann::ordered_json::object();
  SessionMap sessionStorage;

  void logRefusal(File& file, const std::string& reason) {
    if (file.refusalLogged)
      return;
    file.refusalLogged = true;
    logger().error(kStorageServiceComponent, "Not using " + file.file.name() + ": " + reason + ".");
  }

  // The bytes of the file, or nothing when it is missing, refused or could not be read (each logged but the
  // first). An unreadable file is kept aside before anything replaces it.
  std::optional<std::string> read(File& file) {
    auto result = file.file.read();
    switch (result.status) {
      case StorageFile::Status::ok:
        file.refusalLogged = false;
        return std::move(result.bytes);
      case StorageFile::Status::missing:
        return std::nullopt;
      case StorageFile::Status::refused:
        logRefusal(file, result.detail);
        return std::nullopt;
      case StorageFile::Status::failed:
        logger().error(kStorageServiceComponent,
                       "Could not read " + file.file.name() + ": " + result.detail + ".");
        keepAside(file);
        return std::nullopt;
    }
    return std::nullopt;
  }

  void keepAside(File& file) {
    auto kept = file.file.keepAsCorrupt();
    const std::string name = file.file.name();
    if (kept.status == StorageFile::Status::ok) {
      logger().error(kStorageServiceComponent,
                     "Kept " + name + " as " + name + ".corrupt; starting with an empty store.");
      return;
    }
    file.leftAlone = true;
    logger().error(kStorageServiceComponent, "Could not keep " + name + " as " + name + ".corrupt (" +
                                                 kept.detail + "); " + name +
                                                 " is left unchanged and not written until the next start.");
  }

  void write(File& file, const std::string& bytes) {
    if (file.leftAlone)
      return;
    auto result = file.file.write(bytes);
    if (result.status == StorageFile::Status::refused) {
      logRefusal(file, result.detail);
    } else if (result.status == StorageFile::Status::ok) {
      file.refusalLogged = false;
    }
    // Other write errors leave the file as it was and the change in memory.
  }

  void loadAppStorage() {
    auto bytes = read(appFile);
    if (!bytes) {
      appStorage["version"] = kVersion;
      return;
    }
    // Too deep a file is as damaged as a broken one: writing it back would end the process at every start.
    auto parsed = parseBoundedJSON<nlohmann::ordered_json>(*bytes);
    if (parsed.is_discarded() || !parsed.is_object()) {
      keepAside(appFile);
      return;
    }
    appStorage = std::move(parsed);
  }

  void loadSessionStorage() {
    auto bytes = read(sessionFile);
    if (!bytes)
      return;
    auto decoded = decodeSessionMap(*bytes);
    if (!decoded) {
      logger().error(kStorageServiceComponent, "Failed to decode session storage.");
      keepAside(sessionFile);
      return;
    }
    sessionStorage = std::move(*decoded);
  }

  void saveAppStorage() {
    appStorage["version"] = kVersion;
    std::string bytes;
    try {
      bytes = appStorage.dump(2);
    } catch (const nlohmann::json::exception&) {
      return;
    }
    write(appFile, bytes);
  }

  void saveSessionStorage() {
    auto bytes = encodeSessionMap(sessionStorage);
    if (!bytes) {
      logger().error(kStorageServiceComponent, "Failed to encode session storage.");
      return;
    }
    write(sessionFile, *bytes);
  }

  void stampSessionStorageVersion() {
    for (auto& [sessionID, values] : sessionStorage)
      values[std::string("version")] = kVersion;
    saveSessionStorage();
  }
};

TheStorageService::TheStorageService(std::string appFileName, std::string sessionFileName)
    : TheStorageService(std::move(appFileName), std::move(sessionFileName), Options{}) {}

TheStorageService::TheStorageService(std::string appFileName, std::string sessionFileName, Options options) {
  storageQueue_ = std::make_unique<ThreadDispatchQueue>("StorageService");
  auto directory = options.directory ? *options.directory : sharedDirectoryOrStop();
  appFileURL_ = directory / appFileName;
  sessionFileURL_ = directory / sessionFileName;
  state_ = std::make_unique<State>(appFileURL_, sessionFileURL_, options.beforeRename);

  // The queue is drained before `state_` goes (see the destructor), so queued work may use it directly.
  State* state = state_.get();
  storageQueue_->async([state] {
    state->loadAppStorage();
    state->loadSessionStorage();
  });
  storageQueue_->async([state] {
    state->saveAppStorage();
    state->stampSessionStorageVersion();
  });
}

TheStorageService::~TheStorageService() {
  // Run what is still queued: a value a setter accepted must reach the file.
  storageQueue_->sync([] {});
  storageQueue_->stop();
  storageQueue_.reset();
}

std::optional<nlohmann::json> TheStorageService::appStorageJSON(const std::string& key) {
  State* state = state_.get();
  auto result = storageQueue_->sync([state, &key]() -> std::optional<nlohmann::json> {
    auto found = state->appStorage.find(key);
    if (found == state->appStorage.end())
      return std::nullopt;
    return toPlainJSON(*found);
  });
  return result ? *result : std::nullopt;
}

void TheStorageService::setAppStorageJSON(const std::string& key, nlohmann::json value) {
  // A value without JSON text (a non-finite number, text that is not UTF-8) would be written as another value
  // or would stop every later save of the file.
  if (!storageJSONText(value) || !isJSONText(key))
    return;
  auto ordered = toOrderedJSON(value);
  if (!ordered)
    return;
  State* state = state_.get();
  storageQueue_->async([state, key, value = std::move(*ordered)]() mutable {
    state->appStorage[key] = std::move(value);
    state->saveAppStorage();
  });
}

void TheStorageService::removeAppStorageValue(const std::string& key) {
  State* state = state_.get();
  storageQueue_->sync([state, &key] {
    state->appStorage.erase(key);
    state->saveAppStorage();
  });
}

std::optional<std::string> TheStorageService::sessionValueJSONText(const std::string& sessionID,
                                                                   const std::string& key) {
  State* state = state_.get();
  auto result = storageQueue_->sync([state, &sessionID, &key]() -> std::optional<std::string> {
    auto session = state->sessionStorage.find(sessionID);
    if (session == state->sessionStorage.end())
      return std::nullopt;
    auto value = session->second.find(key);
    if (value == session->second.end())
      return std::nullopt;
    return value->second;
  });
  return result ? *result : std::nullopt;
}

void TheStorageService::setSessionValueJSONText(const std::string& sessionID,
                                                const std::string& key,
                                                std::optional<std::string> jsonText) {
  State* state = state_.get();
  storageQueue_->async([state, sessionID, key, jsonText = std::move(jsonText)]() mutable {
    if (!jsonText || !isJSONText(sessionID) || !isJSONText(key)) {
      logger().error(kStorageServiceComponent, "Failed to encode value for key: " + key);
      return;
    }
    state->sessionStorage[sessionID][key] = std::move(*jsonText);
    state->saveSessionStorage();
  });
}

void TheStorageService::removeSessionValue(const std::string& sessionID, const std::string& key) {
  State* state = state_.get();
  storageQueue_->async([state, sessionID, key] {
    if (auto session = state->sessionStorage.find(sessionID); session != state->sessionStorage.end())
      session->second.erase(key);
    state->saveSessionStorage();
  });
}

void TheStorageService::removeSession(const std::string& sessionID) {
  State* state = state_.get();
  storageQueue_->async([state, sessionID] {
    state->sessionStorage.erase(sessionID);
    state->saveSessionStorage();
  });
}

}  // namespace orvanta
