#include "platform/net/proxy/desktop_proxy_settings.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/net/proxy/run_program.h"

extern char** environ;

namespace platform::net {
namespace {

constexpr std::string_view kSchema = "org.gnome.system.proxy";

// A GVariant string literal ('text' or "text", with backslash escapes); nothing for anything else.
std::optional<std::string> stringValue(std::string_view text, size_t& at) {
  while (at < text.size() && text[at] == ' ')
    ++at;
  if (at >= text.size() || (text[at] != '\'' && text[at] != '"'))
    return std::nullopt;
  const char quote = text[at++];
  std::string value;
  while (at < text.size()) {
    const char c = text[at++];
    if (c == quote)
      return value;
    if (c == '\\' && at < text.size())
      value += text[at++];
    else
      value += c;
  }
  return std::nullopt;
}

std::optional<std::string> stringValue(std::string_view text) {
  size_t at = 0;
  auto value = stringValue(text, at);
  return value && text.find_first_not_of(' ', at) == std::string_view::npos ? value : std::nullopt;
}

// "['a', 'b']" or "@as []".
std::optional<std::vector<std::string>> stringList(std::string_view text) {
  if (text.substr(0, 4) == "@as ")
    text.remove_prefix(4);
  if (text.empty() || text.front() != '[' || text.back() != ']')
    return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::vector<std::string> values;
  size_t at = 0;
  while (text.find_first_not_of(' ', at) != std::string_view::npos) {
    auto value = stringValue(text, at);
    if (!value)
      return std::nullopt;
    values.push_back(std::move(*value));
    while (at < text.size() && text[at] == ' ')
      ++at;
    if (at < text.size() && text[at++] != ',')
      return std::nullopt;
  }
  return values;
}

// "8080", or with its type ("int32 8080").
std::optional<uint32_t> portValue(std::string_view text) {
  if (const auto space = text.rfind(' '); space != std::string_view::npos)
    text.remove_prefix(space + 1);
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535)
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<DesktopProxySettings> parseDesktopProxySettings(std::string_view listing) {
  DesktopProxySettings settings;
  DesktopProxySettings::Server servers[3];
  bool seen = false;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string_view::npos)
      end = listing.size();
    std::string_view line = listing.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find(' ');
    if (first == std::string_view::npos)
      continue;
    const size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos)
      continue;
    const std::string_view schema = line.substr(0, first);
    const std::string_view key = line.substr(first + 1, second - first - 1);
    const std::string_view value = line.substr(second + 1);
    if (schema.substr(0, kSchema.size()) != kSchema)
      continue;
    seen = true;
    const std::string_view child = schema.substr(kSchema.size());
    if (child.empty()) {
      if (key == "mode") {
        const auto mode = stringValue(value).value_or("none");
        settings.mode = mode == "manual" ? DesktopProxySettings::Mode::manual
                        : mode == "auto" ? DesktopProxySettings::Mode::automatic
                                         : DesktopProxySettings::Mode::none;
      } else if (key == "autoconfig-url") {
        settings.autoconfigUrl = stringValue(value).value_or("");
      } else if (key == "ignore-hosts") {
        settings.ignoreHosts = stringList(value).value_or(std::vector<std::string>{});
      }
      continue;
    }
    const int index = child == ".http" ? 0 : child == ".https" ? 1 : child == ".socks" ? 2 : -1;
    if (index < 0)
      continue;
    if (key == "host")
      servers[index].host = stringValue(value).value_or("");
    else if (key == "port")
      servers[index].port = portValue(value).value_or(0);
  }
  if (!seen)
    return std::nullopt;
  std::optional<DesktopProxySettings::Server>* slots[3] = {&settings.http, &settings.https, &settings.socks};
  for (int i = 0; i < 3; ++i) {
    if (!servers[i].host.empty())
      *slots[i] = servers[i];
  }
  return settings;
}

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// "[scheme://]host:port", "[scheme://]host port" or "[scheme://][v6 address]:port"; nothing without a host and
// a port from 1 to 65535.
std::optional<DesktopProxySettings::Server> kdeServer(std::string_view text) {
  text = trimmed(text);
  if (const auto scheme = text.find("://"); scheme != std::string_view::npos)
    text.remove_prefix(scheme + 3);
  while (!text.empty() && text.back() == '/')
    text.remove_suffix(1);
  size_t split = text.rfind(' ');
  if (split == std::string_view::npos) {
    split = text.rfind(':');
    if (split != std::string_view::npos && text.find(']') != std::string_view::npos && split < text.find(']'))
      split = std::string_view::npos;
  }
  if (split == std::string_view::npos)
    return std::nullopt;
  std::string_view host = trimmed(text.substr(0, split));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const auto port = portValue(trimmed(text.substr(split + 1)));
  if (host.empty() || !port || *port == 0)
    return std::nullopt;
  return DesktopProxySettings::Server{std::string(host), *port};
}

}  // namespace

std::optional<DesktopProxySettings> parseKdeProxySettings(std::string_view kioslaverc) {
  DesktopProxySettings settings;
  bool inGroup = false;
  bool seen = false;
  int type = 0;
  size_t start = 0;
  while (start < kioslaverc.size()) {
    size_t end = kioslaverc.find('\n', start);
    if (end == std::string_view::npos)
      end = kioslaverc.size();
    const std::string_view line = trimmed(kioslaverc.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#')
      continue;
    if (line.front() == '[') {
      inGroup = line == "[Proxy Settings]";
      seen = seen || inGroup;
      continue;
    }
    if (!inGroup)
      continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      continue;
    std::string_view key = trimmed(line.substr(0, equals));
    // Localised or immutable forms ("key[$i]") count as the key.
    if (const auto bracket = key.find('['); bracket != std::string_view::npos)
      key = trimmed(key.substr(0, bracket));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (key == "ProxyType") {
      int parsed = 0;
      auto [at, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
      type = error == std::errc() && at == value.data() + value.size() ? parsed : 0;
    } else if (key == "httpProxy") {
      settings.http = kdeServer(value);
    } else if (key == "httpsProxy") {
      settings.https = kdeServer(value);
    } else if (key == "socksProxy") {
      settings.socks = kdeServer(value);
    } else if (key == "Proxy Config Script") {
      settings.autoconfigUrl = std::string(value);
    } else if (key == "NoProxyFor") {
      size_t from = 0;
      while (from <= value.size()) {
        size_t comma = value.find(',', from);
        if (comma == std::string_view::npos)
          comma = value.size();
        if (auto host = trimmed(value.substr(from, comma - from)); !host.empty())
          settings.ignoreHosts.emplace_back(host);
        from = comma + 1;
      }
    }
  }
  if (!seen)
    return std::nullopt;
  switch (type) {
    case 1:
      settings.mode = DesktopProxySettings::Mode::manual;
      break;
    case 2:
      settings.mode = DesktopProxySettings::Mode::automatic;
      break;
    case 3:
      settings.mode = DesktopProxySettings::Mode::automatic;
      settings.autoconfigUrl.clear();
      break;
    default:
      settings.mode = DesktopProxySettings::Mode::none;
      break;
  }
  return settings;
}

std::optional<DesktopProxySettings> readKdeProxySettings() {
  std::filesystem::path folder;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    folder = config;
  else if (const char* home = std::getenv("HOME"); home && *home == '/')
    folder = std::filesystem::path(home) / ".config";
  else
    return std::nullopt;
  std::ifstream in(folder / "kioslaverc", std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string text(1 << 20, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return parseKdeProxySettings(text);
}

std::optional<DesktopProxySettings> readSessionProxySettings() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  const bool kde = desktop && std::string_view(desktop).find("KDE") != std::string_view::npos;
  if (kde) {
    if (auto settings = readKdeProxySettings())
      return settings;
    return readDesktopProxySettings();
  }
  if (auto settings = readDesktopProxySettings())
    return settings;
  return readKdeProxySettings();
}

std::optional<DesktopProxySettings> readDesktopProxySettings(const std::string& gsettings) {
  // The session's own environment: gsettings finds the user's settings through it.
  std::vector<std::string> environment;
  for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable)
    environment.emplace_back(*variable);
  auto result = runProgram({gsettings, "list-recursively", std::string(kSchema)}, environment, {},
                           std::chrono::seconds(5));
  if (!result || result->timedOut || result->exitCode != 0)
    return std::nullopt;
  return parseDesktopProxySettings(result->output);
}

}  // namespace platform::net
