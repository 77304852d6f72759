#include "client/backend/proxy/proxy_resolver.h"

#include <fcntl.h>
#include <unistd.h>
#include <mutex>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "base/ascii_text.h"
#include "base/file_io.h"
#include "client/backend/proxy/pac_result.h"
#include "client/logging/logging.h"
#include "platform/net/proxy/pac_evaluator.h"

namespace orvanta {
namespace {

namespace net = platform::net;

constexpr std::string_view kProxyResolverComponent = "ProxyResolver";
constexpr size_t kMaxPacFileSize = size_t{4} << 20;

struct UrlParts {
  std::string scheme;  // as written
  std::string host;    // without brackets, port or user part
  std::string rest;    // everything after "://"
};

// "scheme://[user@]host[:port][/...]"; nothing without a scheme and a "://".
std::optional<UrlParts> splitUrl(std::string_view url) {
  const size_t mark = url.find("://");
  if (mark == std::string_view::npos || mark == 0)
    return std::nullopt;
  UrlParts parts;
  parts.scheme = std::string(url.substr(0, mark));
  if (!std::isalpha(static_cast<unsigned char>(parts.scheme[0])))
    return std::nullopt;
  for (char c : parts.scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return std::nullopt;
  }
  parts.rest = std::string(url.substr(mark + 3));
  for (char c : parts.rest) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
      return std::nullopt;
  }
  std::string_view authority = std::string_view(parts.rest).substr(0, parts.rest.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos)
      return std::nullopt;
    parts.host = std::string(authority.substr(1, close - 1));
  } else {
    parts.host = std::string(authority.substr(0, authority.find(':')));
  }
  return parts;
}

// The URL for a log line: a user name and password in it are left out.
std::string forLog(const std::string& url) {
  const size_t mark = url.find("://");
  if (mark == std::string::npos)
    return url;
  const size_t end = url.find_first_of("/?#", mark + 3);
  const size_t at = url.rfind('@', end == std::string::npos ? url.size() : end);
  if (at == std::string::npos || at < mark)
    return url;
  return url.substr(0, mark + 3) + url.substr(at + 1);
}

// "%xx" sequences decoded; nothing for a broken one.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return std::nullopt;
    out += static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
    i += 2;
  }
  return out;
}

bool isUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      extra = 1;
      point = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2;
      point = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      extra = 3;
      point = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size())
      return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80)
        return false;
      point = (point << 6) | (next & 0x3f);
    }
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[extra] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
      return false;
    i += extra + 1;
  }
  return true;
}

// A PAC file read from disk: UTF-8 as it is, anything else taken as Latin-1.
std::string asUtf8(std::string text) {
  if (isUtf8(text))
    return text;
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

std::optional<std::string> readPacFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return std::nullopt;
  std::string text;
  const int error = file_io::readToEnd(fd, text, kMaxPacFileSize);
  ::close(fd);
  if (error != 0 || text.size() >= kMaxPacFileSize)
    return std::nullopt;
  return asUtf8(std::move(text));
}

// no_proxy and ignore-hosts: "*", exact host names, domain suffixes (with or without a leading "." or "*."),
// and IPv4 networks "a.b.c.d/n".
bool hostListMatches(const std::vector<std::string>& patterns, const std::string& rawHost) {
  const std::string host = asciiLowercased(rawHost);
  const auto ipv4 = [](std::string_view text) -> std::optional<uint32_t> {
    uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
      const size_t end = part < 3 ? text.find('.') : text.size();
      if (end == std::string_view::npos)
        return std::nullopt;
      const std::string_view piece = text.substr(0, end);
      if (piece.empty() || piece.size() > 3 || !std::all_of(piece.begin(), piece.end(), ::isdigit))
        return std::nullopt;
      const int byte = std::atoi(std::string(piece).c_str());
      if (byte > 255)
        return std::nullopt;
      value = (value << 8) | static_cast<uint32_t>(byte);
      text.remove_prefix(std::min(end + 1, text.size()));
    }
    return value;
  };
  for (const auto& raw : patterns) {
    std::string pattern = asciiLowercased(trimmedText(raw));
    if (pattern.empty())
      continue;
    if (pattern == "*")
      return true;
    if (const size_t slash = pattern.find('/'); slash != std::string::npos) {
      const auto network = ipv4(std::string_view(pattern).substr(0, slash));
      const auto address = ipv4(host);
      const int bits = std::atoi(pattern.c_str() + slash + 1);
      if (network && address && bits >= 0 && bits <= 32) {
        const uint32_t mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
        if ((*network & mask) == (*address & mask))
          return true;
      }
      continue;
    }
    if (pattern.rfind("*.", 0) == 0)
      pattern.erase(0, 1);
    if (pattern.front() == '.') {
      if (host.size() > pattern.size() &&
          host.compare(host.size() - pattern.size(), pattern.size(), pattern) == 0)
        return true;
      if (host == pattern.substr(1))
        return true;
      continue;
    }
    if (host == pattern || (host.size() > pattern.size() + 1 &&
                            host.compare(host.size() - pattern.size(), pattern.size(), pattern) == 0 &&
                            host[host.size() - pattern.size() - 1] == '.'))
      return true;
  }
  return false;
}

std::vector<std::string> splitList(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(", ", start);
    if (end == std::string_view::npos)
      end = text.size();
    if (end > start)
      items.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// An environment proxy address as a list entry.
ProxyEntry entryFromProxyAddress(std::string_view text) {
  text = trimmedText(text);
  std::string scheme = "http";
  if (const size_t mark = text.find("://"); mark != std::string_view::npos) {
    scheme = asciiLowercased(text.substr(0, mark));
    text.remove_prefix(mark + 3);
  }
  text = text.substr(0, text.find_first_of("/?#"));
  if (const size_t at = text.rfind('@'); at != std::string_view::npos)
    text.remove_prefix(at + 1);
  ProxyEntry entry;
  int64_t defaultPort = 0;
  if (scheme == "http") {
    entry.type = kProxyTypeHTTP;
    defaultPort = 80;
  } else if (scheme == "https") {
    entry.type = kProxyTypeHTTPS;
    defaultPort = 443;
  } else if (scheme == "socks" || scheme == "socks5" || scheme == "socks5h") {
    entry.type = kProxyTypeSOCKS;
    defaultPort = 1080;
  } else {
    entry.type = scheme;
    return entry;
  }
  std::string_view host = text;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos)
      return entry;
    port = close + 1 < host.size() && host[close + 1] == ':' ? host.substr(close + 2) : std::string_view();
    host = host.substr(1, close - 1);
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (!host.empty())
    entry.host = std::string(host);
  if (port.empty()) {
    entry.port = defaultPort;
  } else if (port.size() <= 5 && std::all_of(port.begin(), port.end(), ::isdigit)) {
    entry.port = std::atoll(std::string(port).c_str());
  }
  return entry;
}

ProxyEntry entryFromPac(const PacResultEntry& pac) {
  ProxyEntry entry;
  switch (pac.kind) {
    case PacResultEntry::Kind::direct:
      entry.type = kProxyTypeNone;
      return entry;
    case PacResultEntry::Kind::proxy:
      entry.type = kProxyTypeHTTP;
      break;
    case PacResultEntry::Kind::https:
      entry.type = kProxyTypeHTTPS;
      break;
    case PacResultEntry::Kind::socks:
      entry.type = kProxyTypeSOCKS;
      break;
    case PacResultEntry::Kind::unknown:
      entry.type = pac.keyword;
      return entry;
  }
  if (!pac.host.empty() && pac.port != 0) {
    entry.host = pac.host;
    entry.port = pac.port;
  }
  return entry;
}

}  // namespace

// ---- system settings

SystemProxyConfigProvider::SystemProxyConfigProvider(Sources sources) : sources_(std::move(sources)) {
  if (!sources_.environment) {
    sources_.environment = [](const std::string& name) -> std::optional<std::string> {
      const char* value = std::getenv(name.c_str());
      return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
  }
  if (!sources_.desktopSettings) {
    // Reading them starts a program: a burst of resolutions (network changes come in bursts) reads them once.
    struct Cached {
      std::mutex mutex;
      std::chrono::steady_clock::time_point readAt;
      std::optional<platform::net::DesktopProxySettings> settings;
      bool read = false;
    };
    sources_.desktopSettings = [cached = std::make_shared<Cached>()] {
      std::lock_guard lock(cached->mutex);
      const auto now = std::chrono::steady_clock::now();
      if (!cached->read || now - cached->readAt > kDesktopSettingsLifetime) {
        cached->settings = platform::net::readSessionProxySettings();
        cached->readAt = now;
        cached->read = true;
      }
      return cached->settings;
    };
  }
}

std::optional<std::vector<ProxyEntry>> SystemProxyConfigProvider::proxies(const std::string& url) {
  auto parts = splitUrl(url);
  if (!parts)
    return std::nullopt;
  const std::string scheme = asciiLowercased(parts->scheme);
  const auto variable = [&](const std::string& name) -> std::optional<std::string> {
    for (const std::string& spelling :
         {asciiLowercased(name), [&] {
            std::string upper = name;
            for (char& c : upper)
              c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return upper;
          }()}) {
      if (auto value = sources_.environment(spelling); value && !trimmedText(*value).empty())
        return value;
    }
    return std::nullopt;
  };
  const ProxyEntry direct{kProxyTypeNone, {}, {}, {}, {}};

  std::optional<std::string> fromEnvironment;
  if (scheme == "https")
    fromEnvironment = variable("https_proxy");
  else if (scheme == "http")
    fromEnvironment = variable("http_proxy");
  if (!fromEnvironment)
    fromEnvironment = variable("all_proxy");
  if (fromEnvironment) {
    if (auto noProxy = variable("no_proxy"); noProxy && hostListMatches(splitList(*noProxy), parts->host))
      return std::vector<ProxyEntry>{direct};
    return std::vector<ProxyEntry>{entryFromProxyAddress(*fromEnvironment)};
  }

  auto desktop = sources_.desktopSettings();
  if (!desktop)
    return std::vector<ProxyEntry>{direct};
  using Mode = platform::net::DesktopProxySettings::Mode;
  if (desktop->mode == Mode::automatic) {
    ProxyEntry entry;
    entry.type = kProxyTypeAutoConfigurationURL;
    if (!desktop->autoconfigUrl.empty()) {
      entry.autoConfigURL = desktop->autoconfigUrl;
      return std::vector<ProxyEntry>{entry};
    }
    // Automatic detection without an address: the network's WPAD file, found by its DNS name; where the
    // network has none, the connection goes direct.
    entry.autoConfigURL = kWpadURL;
    return std::vector<ProxyEntry>{entry, direct};
  }
  if (desktop->mode != Mode::manual || hostListMatches(desktop->ignoreHosts, parts->host))
    return std::vector<ProxyEntry>{direct};
  std::vector<ProxyEntry> entries;
  const auto add = [&](const std::optional<platform::net::DesktopProxySettings::Server>& server,
                       const char* type) {
    if (server && server->port != 0)
      entries.push_back({type, server->host, static_cast<int64_t>(server->port), {}, {}});
  };
  if (scheme == "https")
    add(desktop->https, kProxyTypeHTTPS);
  else if (scheme == "http")
    add(desktop->http, kProxyTypeHTTP);
  add(desktop->socks, kProxyTypeSOCKS);
  if (entries.empty())
    entries.push_back(direct);
  return entries;
}

// ---- PAC downloads

HttpProxyScriptFetcher::HttpProxyScriptFetcher(std::shared_ptr<net::HttpClient> client)
    : client_(std::move(client)) {}

void HttpProxyScriptFetcher::fetch(const std::string& url,
                                   std::function<void(std::optional<std::string> text)> completion) {
  net::HttpRequest request;
  request.url = url;
  request.timeout = std::chrono::seconds(60);
  // Far above any real proxy script; a larger answer is no script this client would run.
  request.maxResponseBytes = 4u << 20;
  // Direct: the script decides the proxy, so it cannot depend on one.
  request.connection.proxy.type = net::ProxyType::direct;
  client_->send(std::move(request), [url, completion = std::move(completion)](net::HttpResponse response) {
    if (!response.ok() || response.status < 200 || response.status > 299) {
      Logging::shared().logger().warning(
          kProxyResolverComponent,
          "The PAC file " + forLog(url) + " could not be downloaded: " +
              (response.ok() ? "status " + std::to_string(response.status) : response.errorText));
      completion(std::nullopt);
      return;
    }
    if (!isUtf8(response.body)) {
      completion(std::nullopt);
      return;
    }
    completion(std::move(response.body));
  });
}

// ---- resolution

struct ProxyResolver::Attempt {
  std::deque<ProxyEntry> remaining;
  std::vector<ProxyResolutionError> errors;
  std::string targetUrl;
  std::function<void(ProxyResolution)> completion;
};

ProxyResolver::ProxyResolver(ProxyResolverConfig config) : config_(std::move(config)) {}

std::shared_ptr<ProxyResolver> ProxyResolver::system(std::shared_ptr<net::HttpClient> client) {
  ProxyResolverConfig config;
  config.configProvider = std::make_shared<SystemProxyConfigProvider>();
  config.scriptFetcher = std::make_shared<HttpProxyScriptFetcher>(std::move(client));
  return std::make_shared<ProxyResolver>(std::move(config));
}

std::optional<std::string> ProxyResolver::normalizedURL(const std::string& url) const {
  auto parts = splitUrl(url);
  if (!parts)
    return std::nullopt;
  std::string scheme = parts->scheme;
  if (auto rule = config_.shemeNormalizationRules.find(scheme); rule != config_.shemeNormalizationRules.end())
    scheme = rule->second;
  return scheme + "://" + parts->rest;
}

void ProxyResolver::resolve(const std::string& targetUrl, std::function<void(ProxyResolution)> completion) {
  auto normalized = normalizedURL(targetUrl);
  if (!normalized) {
    completion(ProxyResolution::failed(ProxyResolutionError::unexpected()));
    return;
  }
  auto list = config_.configProvider ? config_.configProvider->proxies(*normalized) : std::nullopt;
  if (!list || list->empty()) {
    completion(ProxyResolution::failed(ProxyResolutionError::unexpected()));
    return;
  }
  auto attempt = std::make_shared<Attempt>();
  attempt->remaining.assign(list->begin(), list->end());
  attempt->targetUrl = *normalized;
  attempt->completion = std::move(completion);
  tryNextEntry(attempt);
}

void ProxyResolver::tryNextEntry(const std::shared_ptr<Attempt>& attempt) {
  const ProxyEntry entry = attempt->remaining.front();
  attempt->remaining.pop_front();
  std::weak_ptr<ProxyResolver> weak = weak_from_this();
  resolveEntry(entry, attempt->targetUrl, [weak, attempt](ProxyResolution result) {
    if (result.ok()) {
      attempt->completion(std::move(result));
      return;
    }
    attempt->errors.push_back(*result.error);
    if (attempt->remaining.empty()) {
      attempt->completion(
          ProxyResolution::failed(ProxyResolutionError::allFailed(std::move(attempt->errors))));
      return;
    }
    if (auto self = weak.lock())
      self->tryNextEntry(attempt);
  });
}

std::optional<std::vector<ProxyEntry>> ProxyResolver::evaluateScript(const std::string& script,
                                                                     const std::string& targetUrl) const {
  auto parts = splitUrl(targetUrl);
  if (!parts)
    return std::nullopt;
  auto answer = config_.evaluateScript ? config_.evaluateScript(script, targetUrl, parts->host)
                                       : platform::net::evaluatePacScript(script, targetUrl, parts->host);
  if (!answer)
    return std::nullopt;
  std::vector<ProxyEntry> entries;
  for (const auto& pac : parsePacResult(*answer))
    entries.push_back(entryFromPac(pac));
  return entries;
}

void ProxyResolver::resolveScriptText(const std::optional<std::string>& script,
                                      const std::string& targetUrl,
                                      std::function<void(ProxyResolution)> completion) {
  auto entries = script ? evaluateScript(*script, targetUrl) : std::nullopt;
  if (!entries || entries->empty()) {
    completion(ProxyResolution::failed(ProxyResolutionError::unexpected()));
    return;
  }
  // Only the script's first choice counts.
  resolveEntry(entries->front(), targetUrl, std::move(completion));
}

void ProxyResolver::resolveEntry(const ProxyEntry& entry,
                                 const std::string& targetUrl,
                                 std::function<void(ProxyResolution)> completion) {
  const auto unexpected = [&] { completion(ProxyResolution::failed(ProxyResolutionError::unexpected())); };
  if (!entry.type) {
    unexpected();
    return;
  }
  const std::string& type = *entry.type;
  if (type == kProxyTypeNone) {
    completion(ProxyResolution::direct());
    return;
  }
  if (type == kProxyTypeHTTP || type == kProxyTypeHTTPS || type == kProxyTypeSOCKS) {
    if (!entry.host || entry.host->empty() || !entry.port || *entry.port < 0 || *entry.port > UINT32_MAX) {
      unexpected();
      return;
    }
    const ProxyType kind = type == kProxyTypeHTTP    ? ProxyType::http
                           : type == kProxyTypeHTTPS ? ProxyType::https
                                                     : ProxyType::socks;
    completion(ProxyResolution::through({kind, *entry.host, static_cast<uint32_t>(*entry.port)}));
    return;
  }
  if (type == kProxyTypeAutoConfigurationJavaScript) {
    resolveScriptText(entry.autoConfigScript, targetUrl, std::move(completion));
    return;
  }
  if (type == kProxyTypeAutoConfigurationURL) {
    auto parts = entry.autoConfigURL ? splitUrl(*entry.autoConfigURL) : std::nullopt;
    if (!parts) {
      unexpected();
      return;
    }
    const std::string scheme = asciiLowercased(parts->scheme);
    if (scheme == "file") {
      // "file:///path" or "file://localhost/path"; a file that cannot be read ends below.
      std::string_view rest = parts->rest;
      if (rest.rfind("localhost/", 0) == 0)
        rest.remove_prefix(9);
      if (!rest.empty() && rest.front() == '/') {
        if (auto path = percentDecoded(rest.substr(0, rest.find_first_of("?#")))) {
          if (auto text = readPacFile(*path)) {
            resolveScriptText(text, targetUrl, std::move(completion));
            return;
          }
        }
      }
      Logging::shared().logger().warning(
          kProxyResolverComponent, "The PAC file " + forLog(*entry.autoConfigURL) + " could not be read");
    }
    const auto& supported = config_.supportedAutoConfigUrlShemes;
    if (std::find(supported.begin(), supported.end(), scheme) == supported.end() || !config_.scriptFetcher) {
      unexpected();
      return;
    }
    std::weak_ptr<ProxyResolver> weak = weak_from_this();
    config_.scriptFetcher->fetch(
        scheme + "://" + parts->rest,
        [weak, targetUrl, completion = std::move(completion)](std::optional<std::string> text) mutable {
          if (auto self = weak.lock())
            self->resolveScriptText(text, targetUrl, std::move(completion));
        });
    return;
  }
  completion(ProxyResolution::failed(ProxyResolutionError::unsupported(type)));
}

}  // namespace orvanta
