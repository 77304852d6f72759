#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/proxy/proxy_resolving.h"
#include "platform/net/http_client.h"
#include "platform/net/proxy/desktop_proxy_settings.h"

namespace orvanta {

// One entry of a proxy list, as the system settings or a PAC answer give it. `type` is one of the kProxyType*
// texts, or any other text for a kind this client cannot use.
struct ProxyEntry {
  std::optional<std::string> type;
  std::optional<std::string> host;
  std::optional<int64_t> port;
  std::optional<std::string> autoConfigURL;     // type kProxyTypeAutoConfigurationURL
  std::optional<std::string> autoConfigScript;  // type kProxyTypeAutoConfigurationJavaScript
  bool operator==(const ProxyEntry&) const = default;
};

inline constexpr const char* kProxyTypeNone = "none";
inline constexpr const char* kProxyTypeHTTP = "http";
inline constexpr const char* kProxyTypeHTTPS = "https";
inline constexpr const char* kProxyTypeSOCKS = "socks";
inline constexpr const char* kProxyTypeAutoConfigurationURL = "pac-url";
inline constexpr const char* kProxyTypeAutoConfigurationJavaScript = "pac-script";

// The proxy list for a URL; nothing when none can be had.
class ProxyConfigProvider {
 public:
  virtual ~ProxyConfigProvider() = default;
  virtual std::optional<std::vector<ProxyEntry>> proxies(const std::string& url) = 0;
};

// The machine's proxy list, from the first source that has one:
//   1. the environment: `https_proxy` (https targets) or `http_proxy` (http targets), then `all_proxy`, either
//      letter case, each "[scheme://][user:password@]host[:port]" (http, https, socks, socks5, socks5h);
//      `no_proxy` (host names, domain suffixes, "*") makes the target direct;
//   2. the desktop's settings (GNOME's or KDE's): manual hosts (the target scheme's proxy, then SOCKS;
//      "ignore-hosts" go direct), an automatic-configuration URL, or automatic detection (the WPAD file,
//      then direct);
//   3. otherwise one direct entry.
class SystemProxyConfigProvider final : public ProxyConfigProvider {
 public:
  // Where automatic detection looks without an address of its own (WPAD through DNS).
  static constexpr const char* kWpadURL = "http://wpad/wpad.dat";
  // How long one reading of the desktop's settings serves.
  static constexpr std::chrono::seconds kDesktopSettingsLifetime{5};

  struct Sources {
    // getenv; the process's environment when empty.
    std::function<std::optional<std::string>(const std::string& name)> environment;
    // The desktop's settings (GNOME's gsettings or KDE's kioslaverc) when empty.
    std::function<std::optional<platform::net::DesktopProxySettings>()> desktopSettings;
  };

  explicit SystemProxyConfigProvider(Sources sources = {});
  std::optional<std::vector<ProxyEntry>> proxies(const std::string& url) override;

 private:
  Sources sources_;
};

// Downloads a PAC file. The completion gets the text, or nothing.
class ProxyScriptFetcher {
 public:
  virtual ~ProxyScriptFetcher() = default;
  virtual void fetch(const std::string& url,
                     std::function<void(std::optional<std::string> text)> completion) = 0;
};

// Downloads through the HTTP layer, directly (never through a proxy), with a 60 s limit. Only a 2xx answer in
// UTF-8 gives text: an error page is not a script.
class HttpProxyScriptFetcher final : public ProxyScriptFetcher {
 public:
  explicit HttpProxyScriptFetcher(std::shared_ptr<platform::net::HttpClient> client);
  void fetch(const std::string& url,
             std::function<void(std::optional<std::string> text)> completion) override;

 private:
  std::shared_ptr<platform::net::HttpClient> client_;
};

// The evaluation of a PAC script: FindProxyForURL(url, host)'s answer text, or nothing.
using PacScriptEvaluator = std::function<
    std::optional<std::string>(const std::string& script, const std::string& url, const std::string& host)>;

struct ProxyResolverConfig {
  std::shared_ptr<ProxyConfigProvider> configProvider;
  std::shared_ptr<ProxyScriptFetcher> scriptFetcher;
  std::vector<std::string> supportedAutoConfigUrlShemes = {"http", "https"};
  std::map<std::string, std::string> shemeNormalizationRules = {{"ws", "http"}, {"wss", "https"}};
  // platform::net::evaluatePacScript when empty.
  PacScriptEvaluator evaluateScript;
};

// Decides the proxy for a target: takes the system's proxy list for it and resolves its entries in order until
// one succeeds (a proxy, or direct); each failed entry's error is kept, and when all fail the result is
// `allFailed` with them. PAC entries are evaluated and their answer's first entry resolved in turn. Holds no
// state between resolutions; several may run at once. Synchronous unless a PAC file is downloaded: then the
// completion runs on the download's thread. A continuation that finds the resolver gone is dropped.
class ProxyResolver final : public ProxyResolving, public std::enable_shared_from_this<ProxyResolver> {
 public:
  explicit ProxyResolver(ProxyResolverConfig config);
  // The machine's settings (SystemProxyConfigProvider), PAC files downloaded through `client`.
  static std::shared_ptr<ProxyResolver> system(std::shared_ptr<platform::net::HttpClient> client);

  void resolve(const std::string& targetUrl, std::function<void(ProxyResolution)> completion) override;

  // The URL with its scheme mapped by the normalisation rules (exact, case-sensitive); nothing for a text
  // that has no scheme and authority.
  std::optional<std::string> normalizedURL(const std::string& url) const;
  void resolveEntry(const ProxyEntry& entry,
                    const std::string& targetUrl,
                    std::function<void(ProxyResolution)> completion);
  // The entries of a PAC script's answer for the target; nothing when the evaluation failed.
  std::optional<std::vector<ProxyEntry>> evaluateScript(const std::string& script,
                                                        const std::string& targetUrl) const;

 private:
  struct Attempt;
  void tryNextEntry(const std::shared_ptr<Attempt>& attempt);
  void resolveScriptText(const std::optional<std::string>& script,
                         const std::string& targetUrl,
                         std::function<void(ProxyResolution)> completion);

  const ProxyResolverConfig config_;
};

}  // namespace orvanta
