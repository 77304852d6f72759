#include "platform/net/proxy/desktop_proxy_settings.h"

#include <unistd.h>

#include <charconv>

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
