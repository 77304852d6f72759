#include "client/framework/storage/client_configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/bounded_json.h"
#include "base/file_io.h"
#include "client/framework/storage/user_defaults.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kClientConfigurationComponent = "ClientConfiguration";
constexpr off_t kMaximumSize = 1 << 20;
constexpr std::size_t kKeyPieceLength = 32;

void logError(const std::string& message) {
  Logging::shared().logger().error(kClientConfigurationComponent, message);
}

bool isKeyPiece(const nlohmann::json& value) {
  if (!value.is_string())
    return false;
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() != kKeyPieceLength)
    return false;
  for (char c : text) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex)
      return false;
  }
  return true;
}

std::optional<std::string> readTrustedFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      logError("Cannot read client configuration " + file.string() + ": " +
               std::system_category().message(errno));
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    logError("Client configuration " + file.string() + " is not a regular file; ignored");
    return std::nullopt;
  }
  // The file carries the signature keys: only root or this user may have written it.
  if ((info.st_uid != 0 && info.st_uid != ::getuid()) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    ::close(fd);
    logError("Client configuration " + file.string() + " may be written by other users; ignored");
    return std::nullopt;
  }
  if (info.st_size > kMaximumSize) {
    ::close(fd);
    logError("Client configuration " + file.string() + " is too large; ignored");
    return std::nullopt;
  }
  std::string data;
  // A file that grows past the limit while being read is cut there; a read error keeps what came before it.
  file_io::readToEnd(fd, data, static_cast<std::size_t>(kMaximumSize));
  ::close(fd);
  return data;
}

}  // namespace

std::filesystem::path ClientConfiguration::defaultFile() {
  if (const char* path = std::getenv("ORVANTA_CLIENT_CONFIG"); path != nullptr && path[0] != '\0')
    return path;
  std::filesystem::path system = "/etc/orvanta/client.json";
  std::error_code error;
  if (std::filesystem::exists(system, error))
    return system;
  return UserDefaults::standardFile().parent_path() / "client.json";
}

ClientConfiguration ClientConfiguration::load(const std::filesystem::path& file) {
  ClientConfiguration configuration;
  auto data = readTrustedFile(file);
  if (!data)
    return configuration;
  auto object = parseBoundedJSON(*data);
  if (object.is_discarded() || !object.is_object()) {
    logError("Client configuration " + file.string() + " does not hold a JSON object; ignored");
    return configuration;
  }

  auto first = object.find("signatureKeyPiece1");
  auto second = object.find("signatureKeyPiece2");
  if (first != object.end() || second != object.end()) {
    if (first != object.end() && second != object.end() && isKeyPiece(*first) && isKeyPiece(*second)) {
      configuration.signatureKeyPieces = KeyPieces{first->get<std::string>(), second->get<std::string>()};
    } else {
      logError("Client configuration " + file.string() +
               ": the signature key pieces must both be 32 hex digits; ignored");
    }
  }

  const std::pair<const char*, std::optional<std::string> ClientConfiguration::*> addresses[] = {
      {"APIBaseURL", &ClientConfiguration::apiBaseURL},
      {"EdgeAPIBaseURL", &ClientConfiguration::edgeAPIBaseURL},
      {"LiveAPIBaseURL", &ClientConfiguration::liveAPIBaseURL},
      {"LiveEdgeAPIBaseURL", &ClientConfiguration::liveEdgeAPIBaseURL},
      {"PinnedKeyDigests", &ClientConfiguration::pinnedKeyDigests},
      {"ExtraTrustAnchorsPEM", &ClientConfiguration::extraTrustAnchorsPem},
  };
  for (const auto& [key, field] : addresses) {
    auto value = object.find(key);
    if (value == object.end())
      continue;
    if (value->is_string())
      configuration.*field = value->get<std::string>();
    else
      logError("Client configuration " + file.string() + ": " + key + " is not a text; ignored");
  }

  if (auto tarsel = object.find("UsedInTarsel"); tarsel != object.end() && tarsel->is_boolean())
    configuration.usedInTarsel = tarsel->get<bool>();
  const auto text = [&object](const char* key) -> std::optional<std::string> {
    auto value = object.find(key);
    if (value == object.end() || !value->is_string() || value->get_ref<const std::string&>().empty())
      return std::nullopt;
    return value->get<std::string>();
  };
  configuration.crashReportDSN = text("CrashReportDSN");
  configuration.updateFeedURL = text("UpdateFeedURL");
  configuration.updatePublicKey = text("UpdatePublicEDKey");
  configuration.tarselSocketURL = text("TarselSocketURL");
  configuration.supportAppForTarselBundleId = text("SUPPORT_APP_FOR_TARSEL_BUNDLE_ID");
  configuration.wakeString = text("WakeString");
  configuration.launchUnitName = text("LaunchUnitName");
  configuration.recorderExecutable = text("RecorderExecutable");
  configuration.rootSecretsFolder = text("RootSecretsFolder");
  configuration.deviceCertificatesFolder = text("DeviceCertificatesFolder");
  return configuration;
}

const ClientConfiguration& ClientConfiguration::shared() {
  static const ClientConfiguration configuration = load(defaultFile());
  return configuration;
}

}  // namespace orvanta
