#include "platform/crash/crash_dsn.h"

#include <algorithm>
#include <cctype>

namespace platform::crash {

namespace {

bool isPlainToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

}  // namespace

std::optional<CrashDsn> CrashDsn::parse(std::string_view text) {
  constexpr std::string_view kScheme = "https://";
  if (text.substr(0, kScheme.size()) != kScheme)
    return std::nullopt;
  text.remove_prefix(kScheme.size());
  const auto at = text.find('@');
  const auto slash = text.find('/');
  if (at == std::string_view::npos || slash == std::string_view::npos || at > slash)
    return std::nullopt;
  CrashDsn dsn;
  dsn.publicKey = std::string(text.substr(0, at));
  std::string_view hostPort = text.substr(at + 1, slash - at - 1);
  std::string_view project = text.substr(slash + 1);
  if (!project.empty() && project.back() == '/')
    project.remove_suffix(1);
  if (!isPlainToken(dsn.publicKey) || !isPlainToken(project))
    return std::nullopt;
  dsn.project = std::string(project);
  if (const auto colon = hostPort.rfind(':'); colon != std::string_view::npos) {
    const std::string_view portText = hostPort.substr(colon + 1);
    if (portText.empty() || portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    const unsigned long port = std::stoul(std::string(portText));
    if (port == 0 || port > 65535)
      return std::nullopt;
    dsn.port = static_cast<uint16_t>(port);
    hostPort = hostPort.substr(0, colon);
  }
  if (!isPlainToken(hostPort))
    return std::nullopt;
  dsn.host = std::string(hostPort);
  return dsn;
}

std::string CrashDsn::storeUrl() const {
  return "https://" + host + ":" + std::to_string(port) + "/api/" + project + "/store/";
}

std::string CrashDsn::authHeaderValue() const {
  return "key=" + publicKey;
}

}  // namespace platform::crash
