#include "client/framework/storage/client_configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Logs `message` and keeps it as the reason the file was ignored.
void ignoreFile(ClientConfiguration::FileReading* reading, const std::string& message) {
  logError(message);
  if (reading) {
    reading->result = ClientConfiguration::FileReading::Result::ignored;
    reading->reason = message;
  }
}

// Blanks every line whose first non-blank characters are "//", keeping the line breaks (a parse error then
// names the same line).
std::string withoutCommentLines(std::string text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::size_t first = start;
    while (first < end && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r'))
      ++first;
    if (end - first >= 2 && text[first] == '/' && text[first + 1] == '/')
      std::fill(text.begin() + static_cast<std::ptrdiff_t>(first),
                text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    start = end + 1;
  }
  return text;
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

std::optional<std::string> readTrustedFile(const std::filesystem::path& file,
                                           ClientConfiguration::FileReading* reading) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      ignoreFile(reading, "Cannot read client configuration " + file.string() + ": " +
                              std::system_category().message(errno));
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    ignoreFile(reading, "Client configuration " + file.string() + " is not a regular file; ignored");
    return std::nullopt;
  }
  // The file carries the signature keys: only root or this user may have written it.
  if ((info.st_uid != 0 && info.st_uid != ::getuid()) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    ::close(fd);
    ignoreFile(reading, "Client configuration " + file.string() + " may be written by other users; ignored");
    return std::nullopt;
  }
  if (info.st_size > kMaximumSize) {
    ::close(fd);
    ignoreFile(reading, "Client configuration " + file.string() + " is too large; ignored");
    return std::nullopt;
  }
  std::string data;
  // A file that grows past the limit while being read is cut there; a read error keeps what came before it.
  file_io::readToEnd(fd, data, static_cast<std::size_t>(kMaximumSize));
  ::close(fd);
  return data;
}

}  // namespace

std::vector<std::filesystem::path> ClientConfiguration::candidateFiles() {
  if (const char* path = std::getenv("ORVANTA_CLIENT_CONFIG"); path != nullptr && path[0] != '\0')
    return {path};
  std::filesystem::path system = kSystemFile;
  std::error_code error;
  // A system file that exists but cannot be looked at counts as existing: its reading then says why.
  if (std::filesystem::exists(system, error) || (error && error != std::errc::no_such_file_or_directory))
    return {system};
  return {system, UserDefaults::standardFile().parent_path() / "client.json"};
}

std::filesystem::path ClientConfiguration::defaultFile() {
  return candidateFiles().back();
}

ClientConfiguration ClientConfiguration::load(const std::filesystem::path& file, FileReading* reading) {
  ClientConfiguration configuration;
  if (reading)
    *reading = FileReading{file, FileReading::Result::notFound, {}};
  auto data = readTrustedFile(file, reading);
  if (!data)
    return configuration;
  auto object = parseBoundedJSON(withoutCommentLines(std::move(*data)));
  if (object.is_discarded() || !object.is_object()) {
    ignoreFile(reading, "Client configuration " + file.string() + " does not hold a JSON object; ignored");
    return configuration;
  }
  if (reading)
    reading->result = FileReading::Result::read;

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

namespace {

struct SharedConfiguration {
  ClientConfiguration configuration;
  std::vector<ClientConfiguration::FileReading> readings;
};

const SharedConfiguration& sharedConfiguration() {
  static const SharedConfiguration shared = [] {
    SharedConfiguration made;
    const auto files = ClientConfiguration::candidateFiles();
    // Every file before the one read was looked for and not found.
    for (std::size_t i = 0; i + 1 < files.size(); ++i)
      made.readings.push_back({files[i], ClientConfiguration::FileReading::Result::notFound, {}});
    ClientConfiguration::FileReading last;
    made.configuration = ClientConfiguration::load(files.back(), &last);
    made.readings.push_back(std::move(last));
    return made;
  }();
  return shared;
}

}  // namespace

const ClientConfiguration& ClientConfiguration::shared() {
  return sharedConfiguration().configuration;
}

const std::vector<ClientConfiguration::FileReading>& ClientConfiguration::sharedReadings() {
  return sharedConfiguration().readings;
}

}  // namespace orvanta
