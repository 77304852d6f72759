#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

// The desktop session's proxy settings (GNOME's org.gnome.system.proxy schema, which other desktops share).
struct DesktopProxySettings {
  enum class Mode { none, manual, automatic };
  struct Server {
    std::string host;
    uint32_t port = 0;
    bool operator==(const Server&) const = default;
  };

  Mode mode = Mode::none;
  std::optional<Server> http;  // set only with a host
  std::optional<Server> https;
  std::optional<Server> socks;
  std::string autoconfigUrl;             // mode automatic
  std::vector<std::string> ignoreHosts;  // hosts and suffixes that go direct

  bool operator==(const DesktopProxySettings&) const = default;
};

// Reads the settings with `gsettings list-recursively org.gnome.system.proxy` (argument vector, no shell, 5 s
// at most). Nothing when the tool or the schema is missing or the output cannot be read.
std::optional<DesktopProxySettings> readDesktopProxySettings(const std::string& gsettings = "gsettings");

// The settings from that command's output ("<schema> <key> <GVariant text>" per line). Unknown keys and
// malformed values are ignored; nothing when no line of the schema is present.
std::optional<DesktopProxySettings> parseDesktopProxySettings(std::string_view listing);

// KDE's settings: the "[Proxy Settings]" group of kioslaverc. ProxyType 1 is manual (httpProxy, httpsProxy,
// socksProxy as "[scheme://]host:port" or "host port"; NoProxyFor the hosts that go direct), 2 a PAC file
// ("Proxy Config Script"), 3 automatic detection (WPAD: automatic without an address); 0, 4 (the environment,
// which is read before the desktop anyway) and anything else none. Nothing when the group is missing.
std::optional<DesktopProxySettings> parseKdeProxySettings(std::string_view kioslaverc);
// $XDG_CONFIG_HOME/kioslaverc (else ~/.config/kioslaverc) read at most 1 MiB; nothing when it cannot be read.
std::optional<DesktopProxySettings> readKdeProxySettings();

// The settings of the running desktop: KDE's on a KDE session ($XDG_CURRENT_DESKTOP names KDE), GNOME's
// schema otherwise, each falling back to the other when it has none.
std::optional<DesktopProxySettings> readSessionProxySettings();

}  // namespace platform::net
