#include "agent/service/the_storage_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "agent/service/storage_encrypt_decrypt.h"
#include "base/file_io.h"
#include "base/path_utilities.h"
#include "client/logging/logging.h"

namespace tarsel {

namespace {

using orvanta::LoggerVerbosity;

// Far above any real configuration; a larger file is not a configuration of ours.
constexpr std::size_t kLargestFile = 1 << 20;

std::string storageServiceErrorText(int error) {
  return std::strerror(error);
}

}  // namespace

TheStorageService::TheStorageService() : TheStorageService(Options{}) {}

TheStorageService::TheStorageService(Options options) : options_(std::move(options)) {
  std::lock_guard lock(mutex_);
  load();
}

ConfigDictionary TheStorageService::defaults() {
  ConfigDictionary config;
  for (StorageKey key : kAllStorageKeys) {
    if (key != StorageKey::password)
      config[std::string(storageKeyName(key))] = "";
  }
  config["authMode"] = "noauth";
  config["hideUI"] = "true";
  config["enableLog"] = "false";
  config["uploadLog"] = "false";
  return config;
}

void TheStorageService::log(LoggerVerbosity verbosity, std::string message) const {
  if (options_.log) {
    options_.log(verbosity, std::move(message));
    return;
  }
  orvanta::Logging::shared().logger().log(kLogComponent, verbosity, std::move(message));
}

std::optional<std::filesystem::path> TheStorageService::folderLocked() const {
  std::optional<std::filesystem::path> folder = options_.folder;
  if (!folder)
    folder = orvanta::PathUtilities::sharedSubdirectory(kFolderName);
  if (!folder)
    return std::nullopt;
  struct stat info {};
  if (::lstat(folder->c_str(), &info) != 0) {
    if (errno != ENOENT || ::mkdir(folder->c_str(), 0700) != 0 || ::lstat(folder->c_str(), &info) != 0)
      return std::nullopt;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    return std::nullopt;
  // One configuration per account: nobody else looks into the folder.
  if ((info.st_mode & 077) != 0 && ::chmod(folder->c_str(), 0700) != 0)
    return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> TheStorageService::fileURL() const {
  std::lock_guard lock(mutex_);
  auto folder = folderLocked();
  if (!folder)
    return std::nullopt;
  return *folder / kFileName;
}

void TheStorageService::load() {
  config_ = defaults();
  auto folder = folderLocked();
  if (!folder) {
    log(LoggerVerbosity::warning,
        "The folder of the configuration is not available or not the agent user's own; the defaults apply "
        "and changes are not saved.");
    return;
  }
  const std::filesystem::path file = *folder / kFileName;
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT)
      return;
    if (error == ELOOP) {
      log(LoggerVerbosity::error, "The configuration file " + file.string() + " is a link; it is not read.");
    } else {
      log(LoggerVerbosity::error,
          "The configuration file " + file.string() + " cannot be opened: " + storageServiceErrorText(error));
    }
    return;
  }
  struct stat info {};
  std::string bytes;
  int readError = 0;
  bool trusted = false;
  if (::fstat(fd, &info) != 0) {
    log(LoggerVerbosity::error, "The configuration file " + file.string() + " cannot be examined.");
  } else if (!S_ISREG(info.st_mode)) {
    log(LoggerVerbosity::error,
        "The configuration file " + file.string() + " is not a regular file; it is not read.");
  } else if (info.st_uid != ::geteuid()) {
    log(LoggerVerbosity::error,
        "The configuration file " + file.string() + " belongs to another user; it is not read.");
  } else if ((info.st_mode & 022) != 0) {
    log(LoggerVerbosity::error,
        "The configuration file " + file.string() + " may be written by other users; it is not read.");
  } else {
    trusted = true;
    readError = orvanta::file_io::readToEnd(fd, bytes, kLargestFile);
  }
  ::close(fd);
  if (!trusted)
    return;
  if (readError != 0) {
    log(LoggerVerbosity::error,
        "The configuration file " + file.string() + " cannot be read: " + storageServiceErrorText(readError));
    return;
  }
  auto read = config_plist::read(bytes);
  if (!read) {
    // Kept aside so that the next write does not destroy what may still be recovered by hand.
    const std::filesystem::path damaged = *folder / kDamagedFileName;
    const bool moved = ::rename(file.c_str(), damaged.c_str()) == 0;
    log(LoggerVerbosity::error, "The configuration file " + file.string() +
                                    " is not a dictionary of texts; the defaults apply. " +
                                    (moved ? "It was renamed " + std::string(kDamagedFileName) + "."
                                           : "It could not be set aside: " + storageServiceErrorText(errno)));
    return;
  }
  config_ = std::move(*read);
}

void TheStorageService::writeLocked() {
  auto folder = folderLocked();
  if (!folder)
    return;
  const std::string bytes = config_plist::writeBinary(config_);
  if (bytes.empty()) {
    log(LoggerVerbosity::error, "The configuration could not be encoded; the file keeps its last content.");
    return;
  }
  const std::filesystem::path file = *folder / kFileName;
  auto result = orvanta::file_io::writeAtomically(file, (*folder / "Config.plist.XXXXXX").string(), bytes);
  if (result.outcome != orvanta::file_io::AtomicWriteResult::Outcome::written) {
    log(LoggerVerbosity::error, "The configuration file " + file.string() +
                                    " could not be written: " + storageServiceErrorText(result.error));
  }
}

std::optional<std::string> TheStorageService::getLocked(StorageKey key) const {
  auto found = config_.find(std::string(storageKeyName(key)));
  if (found == config_.end() || found->second.empty())
    return std::nullopt;
  return found->second;
}

std::optional<std::string> TheStorageService::get(StorageKey key) const {
  std::lock_guard lock(mutex_);
  return getLocked(key);
}

void TheStorageService::setLocked(std::optional<std::string> value, StorageKey key) {
  const std::string name(storageKeyName(key));
  if (isSecretStorageKey(key))
    log(LoggerVerbosity::info, "Set " + name);
  else
    log(LoggerVerbosity::info, "Set " + name + "=" + value.value_or(""));

  if (key == StorageKey::uuid) {
    // The password is keyed by the identifier: open it with the old one before it goes.
    const std::string oldMaterial = getLocked(StorageKey::uuid).value_or("");
    const std::string newMaterial = value.value_or("");
    auto password = getLocked(StorageKey::password);
    if (password && oldMaterial != newMaterial) {
      auto opened = StorageEncryptDecrypt::decrypt(*password, oldMaterial);
      auto* clear = std::get_if<std::optional<std::string>>(&opened);
      if (clear != nullptr && clear->has_value()) {
        if (auto sealed = StorageEncryptDecrypt::encrypt(**clear, newMaterial)) {
          config_["password"] = std::move(*sealed);
          log(LoggerVerbosity::info, "Set password");
        }
      }
    }
  }

  if (value)
    config_[name] = std::move(*value);
  else
    config_.erase(name);
  writeLocked();
}

void TheStorageService::set(std::optional<std::string> value, StorageKey key) {
  std::lock_guard lock(mutex_);
  setLocked(std::move(value), key);
}

void TheStorageService::remove(StorageKey key) {
  std::lock_guard lock(mutex_);
  config_.erase(std::string(storageKeyName(key)));
  writeLocked();
}

bool TheStorageService::setEncryptedLocked(std::string_view clear, StorageKey key) {
  const std::string material = getLocked(StorageKey::uuid).value_or("");
  auto sealed = StorageEncryptDecrypt::encrypt(clear, material);
  if (!sealed) {
    const std::string line = "Failed to encrypt the '" + std::string(storageKeyName(key)) + "'.";
    if (options_.standardOutput) {
      options_.standardOutput(line);
    } else {
      std::fputs((line + "\n").c_str(), stdout);
      std::fflush(stdout);
    }
    return false;
  }
  setLocked(std::move(*sealed), key);
  return true;
}

void TheStorageService::setEncrypted(std::string_view clear, StorageKey key) {
  std::lock_guard lock(mutex_);
  setEncryptedLocked(clear, key);
}

std::optional<std::string> TheStorageService::getDecrypted(StorageKey key) {
  std::lock_guard lock(mutex_);
  auto stored = getLocked(key);
  if (!stored)
    return std::nullopt;
  const std::string material = getLocked(StorageKey::uuid).value_or("");
  auto opened = StorageEncryptDecrypt::decrypt(*stored, material);
  if (auto* clear = std::get_if<std::optional<std::string>>(&opened); clear != nullptr && clear->has_value())
    return *clear;
  const std::string name(storageKeyName(key));
  if (StorageEncryptDecrypt::hasProtectedShape(*stored)) {
    // A protected value is never taken for a clear one: that would make its sealed text the password.
    log(LoggerVerbosity::warning,
        "The stored '" + name + "' does not open with this device's identifier; it must be set again.");
    return std::nullopt;
  }
  log(LoggerVerbosity::info, "The stored '" + name + "' was in clear; it is stored protected now.");
  setEncryptedLocked(*stored, key);
  return stored;
}

ConfigDictionary TheStorageService::config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

void TheStorageService::editConfig(const std::function<void(ConfigDictionary&)>& edit) {
  std::lock_guard lock(mutex_);
  edit(config_);
  writeLocked();
}

}  // namespace tarsel
