#include "client/backend/proxy/proxy_resolver.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "client/backend/proxy/pac_result.h"

namespace orvanta {
namespace {

using R = ProxyResolution;
using E = ProxyResolutionError;

class ListProvider final : public ProxyConfigProvider {
 public:
  std::optional<std::vector<ProxyEntry>> list;
  std::vector<std::string> asked;
  std::optional<std::vector<ProxyEntry>> proxies(const std::string& url) override {
    asked.push_back(url);
    return list;
  }
};

// Answers from a table of URLs; anything else is a failed download.
class TableFetcher final : public ProxyScriptFetcher {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> fetched;
  void fetch(const std::string& url, std::function<void(std::optional<std::string>)> completion) override {
    fetched.push_back(url);
    auto found = files.find(url);
    completion(found == files.end() ? std::nullopt : std::optional<std::string>(found->second));
  }
};

ProxyEntry script(std::string text) {
  ProxyEntry entry;
  entry.type = kProxyTypeAutoConfigurationJavaScript;
  entry.autoConfigScript = std::move(text);
  return entry;
}

ProxyEntry pacUrl(std::string url) {
  ProxyEntry entry;
  entry.type = kProxyTypeAutoConfigurationURL;
  entry.autoConfigURL = std::move(url);
  return entry;
}

const ProxyEntry kDirect{kProxyTypeNone, {}, {}, {}, {}};

struct Fixture {
  Fixture() {
    ProxyResolverConfig config;
    config.configProvider = provider;
    config.scriptFetcher = fetcher;
    resolver = std::make_shared<ProxyResolver>(config);
  }
  R resolve(const std::string& target = "https://api.example.test/") {
    std::optional<R> result;
    resolver->resolve(target, [&](R r) { result = std::move(r); });
    EXPECT_TRUE(result.has_value());
    return result.value_or(R::failed(E::unexpected()));
  }
  std::shared_ptr<ListProvider> provider = std::make_shared<ListProvider>();
  std::shared_ptr<TableFetcher> fetcher = std::make_shared<TableFetcher>();
  std::shared_ptr<ProxyResolver> resolver;
};

// The scripts run in the real PAC helper.
TEST(ProxyResolverTest, PacScriptAnswersResolveTheirFirstEntry) {
  const std::string byHost = R"(function FindProxyForURL(url, host) {
    if (isPlainHostName(host) || dnsDomainIs(host, ".intranet.test")) return "DIRECT";
    if (shExpMatch(url, "https://*.socks.test/*")) return "SOCKS5 socks.corp:1080";
    if (isInNet(host, "10.0.0.0", "255.0.0.0")) return "HTTPS secure.corp:443";
    return "PROXY first.corp:8080; PROXY second.corp:8080";
  })";
  const struct {
    const char* name;
    std::string script;
    std::string target;
    R expected;
  } cases[] = {
      {"direct", byHost, "https://wiki.intranet.test/", R::direct()},
      {"plain host", byHost, "http://printer/", R::direct()},
      {"first of several", byHost, "https://api.example.test/x",
       R::through({ProxyType::http, "first.corp", 8080})},
      {"socks", byHost, "https://a.socks.test/path", R::through({ProxyType::socks, "socks.corp", 1080})},
      {"network", byHost, "https://10.1.2.3/", R::through({ProxyType::https, "secure.corp", 443})},
      {"wss as https", byHost, "wss://a.socks.test/socket",
       R::through({ProxyType::socks, "socks.corp", 1080})},
      {"unusable first entry", "function FindProxyForURL(u, h) { return 'PROXY broken; DIRECT'; }",
       "https://x.test/", R::failed(E::allFailed({E::unexpected()}))},
      {"unknown kind", "function FindProxyForURL(u, h) { return 'FTP ftp.corp:21'; }", "https://x.test/",
       R::failed(E::allFailed({E::unsupported("FTP")}))},
      {"empty answer", "function FindProxyForURL(u, h) { return ''; }", "https://x.test/",
       R::failed(E::allFailed({E::unexpected()}))},
      {"not a string", "function FindProxyForURL(u, h) { return 42; }", "https://x.test/",
       R::failed(E::allFailed({E::unexpected()}))},
      {"syntax error", "function FindProxyForURL(u, h) { return ", "https://x.test/",
       R::failed(E::allFailed({E::unexpected()}))},
      {"no such function", "var x = 1;", "https://x.test/", R::failed(E::allFailed({E::unexpected()}))},
      {"no file access", "function FindProxyForURL(u, h) { return typeof require + typeof readFile; }",
       "https://x.test/", R::failed(E::allFailed({E::unsupported("UNDEFINEDUNDEFINED")}))},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.provider->list = {script(c.script)};
    EXPECT_EQ(f.resolve(c.target), c.expected) << c.name;
  }
}

TEST(ProxyResolverTest, RunawayScriptsAreCutOffAndTheNextEntryIsTried) {
  const struct {
    const char* name;
    std::string script;
  } cases[] = {
      {"endless loop", "function FindProxyForURL(u, h) { for (;;) {} }"},
      {"endless allocation",
       "function FindProxyForURL(u, h) { var k = []; for (;;) k.push(new Array(100000).join('x') + "
       "k.length); }"},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.provider->list = {script(c.script), kDirect};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(f.resolve(), R::direct()) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << c.name;
  }
}

TEST(ProxyResolverTest, EntriesAreTriedInOrderAndEveryErrorIsKept) {
  char pattern[] = "/tmp/orvanta-pac-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  std::ofstream(folder / "proxy.pac") << "function FindProxyForURL(u, h) { return 'PROXY file.corp:3128'; }";
  const std::string fileUrl = "file://" + (folder / "proxy.pac").string();

  const ProxyEntry fixed{kProxyTypeHTTP, "fixed.corp", 8080, {}, {}};
  const ProxyEntry noPort{kProxyTypeHTTP, "fixed.corp", {}, {}, {}};
  const ProxyEntry noType{{}, "fixed.corp", 8080, {}, {}};
  const ProxyEntry ftp{"ftp", "ftp.corp", 21, {}, {}};
  const struct {
    const char* name;
    std::vector<ProxyEntry> list;
    R expected;
  } cases[] = {
      {"direct", {kDirect}, R::direct()},
      {"fixed", {fixed}, R::through({ProxyType::http, "fixed.corp", 8080})},
      {"missing port then direct", {noPort, kDirect}, R::direct()},
      {"unsupported only", {ftp}, R::failed(E::allFailed({E::unsupported("ftp")}))},
      {"all fail in order",
       {noType, ftp, noPort},
       R::failed(E::allFailed({E::unexpected(), E::unsupported("ftp"), E::unexpected()}))},
      {"download fails then direct", {pacUrl("http://pac.test/missing.pac"), kDirect}, R::direct()},
      {"downloaded script",
       {pacUrl("HTTPS://pac.test/good.pac")},
       R::through({ProxyType::socks, "s.corp", 1080})},
      {"ftp PAC URL", {pacUrl("ftp://pac.test/good.pac")}, R::failed(E::allFailed({E::unexpected()}))},
      {"file URL", {pacUrl(fileUrl)}, R::through({ProxyType::http, "file.corp", 3128})},
      {"missing file", {pacUrl("file:///nonexistent/proxy.pac")}, R::failed(E::allFailed({E::unexpected()}))},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.fetcher->files["https://pac.test/good.pac"] =
        "function FindProxyForURL(u, h) { return 'SOCKS s.corp:1080'; }";
    f.provider->list = c.list;
    EXPECT_EQ(f.resolve(), c.expected) << c.name;
    for (const auto& url : f.fetcher->fetched)
      EXPECT_EQ(url.rfind("file:", 0), std::string::npos) << c.name << ": a file URL was downloaded";
  }
  std::filesystem::remove_all(folder);

  Fixture empty;
  empty.provider->list = std::vector<ProxyEntry>{};
  EXPECT_EQ(empty.resolve(), R::failed(E::unexpected()));
  empty.provider->list.reset();
  EXPECT_EQ(empty.resolve(), R::failed(E::unexpected()));
  EXPECT_EQ(empty.resolve("no scheme"), R::failed(E::unexpected()));
}

TEST(ProxyResolverTest, TargetSchemesAreNormalisedExactly) {
  Fixture f;
  f.provider->list = {kDirect};
  for (const auto& [target, asked] : std::vector<std::pair<std::string, std::string>>{
           {"wss://h.test/s", "https://h.test/s"},
           {"ws://h.test:81/", "http://h.test:81/"},
           {"WSS://h.test/", "WSS://h.test/"},
           {"https://h.test", "https://h.test"},
       }) {
    f.resolve(target);
    EXPECT_EQ(f.provider->asked.back(), asked);
  }
}

TEST(SystemProxyConfigProviderTest, EnvironmentThenDesktopThenDirect) {
  using Settings = platform::net::DesktopProxySettings;
  Settings manual;
  manual.mode = Settings::Mode::manual;
  manual.http = Settings::Server{"http.corp", 3128};
  manual.https = Settings::Server{"https.corp", 3129};
  manual.socks = Settings::Server{"socks.corp", 1080};
  manual.ignoreHosts = {"localhost", "127.0.0.0/8", "*.local.test"};
  Settings automatic;
  automatic.mode = Settings::Mode::automatic;
  automatic.autoconfigUrl = "http://wpad.corp/proxy.pac";
  Settings detect;
  detect.mode = Settings::Mode::automatic;

  const ProxyEntry direct{kProxyTypeNone, {}, {}, {}, {}};
  const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    std::optional<Settings> desktop;
    std::string target;
    std::vector<ProxyEntry> expected;
  } cases[] = {
      {"nothing", {}, std::nullopt, "https://api.test/", {direct}},
      {"desktop off", {}, Settings{}, "https://api.test/", {direct}},
      {"environment wins",
       {{"https_proxy", "http://env.corp:8080"}},
       manual,
       "https://api.test/",
       {{kProxyTypeHTTP, "env.corp", 8080, {}, {}}}},
      {"upper case, default port",
       {{"HTTPS_PROXY", "env.corp"}},
       std::nullopt,
       "https://api.test/",
       {{kProxyTypeHTTP, "env.corp", 80, {}, {}}}},
      {"http target uses http_proxy",
       {{"https_proxy", "a:1"}, {"http_proxy", "b:2"}},
       std::nullopt,
       "http://api.test/",
       {{kProxyTypeHTTP, "b", 2, {}, {}}}},
      {"all_proxy socks with user",
       {{"ALL_PROXY", "socks5h://u:p@s.corp:1081"}},
       std::nullopt,
       "https://api.test/",
       {{kProxyTypeSOCKS, "s.corp", 1081, {}, {}}}},
      {"unknown scheme",
       {{"all_proxy", "quic://q.corp:1"}},
       std::nullopt,
       "https://api.test/",
       {{"quic", {}, {}, {}, {}}}},
      {"no_proxy suffix",
       {{"https_proxy", "env:1"}, {"no_proxy", "other.test,.example.test"}},
       manual,
       "https://api.example.test/",
       {direct}},
      {"no_proxy domain",
       {{"https_proxy", "env:1"}, {"NO_PROXY", "example.test"}},
       manual,
       "https://api.example.test/",
       {direct}},
      {"no_proxy no match",
       {{"https_proxy", "env:1"}, {"no_proxy", "ample.test"}},
       manual,
       "https://api.example.test/",
       {{kProxyTypeHTTP, "env", 1, {}, {}}}},
      {"no_proxy star", {{"https_proxy", "env:1"}, {"no_proxy", "*"}}, manual, "https://api.test/", {direct}},
      {"manual https",
       {},
       manual,
       "https://api.test/",
       {{kProxyTypeHTTPS, "https.corp", 3129, {}, {}}, {kProxyTypeSOCKS, "socks.corp", 1080, {}, {}}}},
      {"manual http",
       {},
       manual,
       "http://api.test/",
       {{kProxyTypeHTTP, "http.corp", 3128, {}, {}}, {kProxyTypeSOCKS, "socks.corp", 1080, {}, {}}}},
      {"ignored network", {}, manual, "https://127.0.0.1:8443/", {direct}},
      {"ignored suffix", {}, manual, "https://a.local.test/", {direct}},
      {"automatic", {}, automatic, "https://api.test/", {pacUrl("http://wpad.corp/proxy.pac")}},
      // Detection without an address asks the network's WPAD file, and goes direct where there is none.
      {"detect", {}, detect, "https://api.test/", {pacUrl("http://wpad/wpad.dat"), direct}},
  };
  for (const auto& c : cases) {
    SystemProxyConfigProvider provider({[&](const std::string& name) -> std::optional<std::string> {
                                          auto found = c.environment.find(name);
                                          return found == c.environment.end() ? std::nullopt
                                                                              : std::optional(found->second);
                                        },
                                        [&] { return c.desktop; }});
    EXPECT_EQ(provider.proxies(c.target), c.expected) << c.name;
  }
}

TEST(PacResultTest, EntriesAreSplitAndClassified) {
  using K = PacResultEntry::Kind;
  const struct {
    std::string text;
    std::vector<PacResultEntry> expected;
  } cases[] = {
      {"DIRECT", {{K::direct, "DIRECT", "", 0}}},
      {" proxy a.corp:8080 ;; socks5 [::1]:1080; DIRECT ",
       {{K::proxy, "PROXY", "a.corp", 8080},
        {K::socks, "SOCKS5", "::1", 1080},
        {K::direct, "DIRECT", "", 0}}},
      {"HTTPS h:443", {{K::https, "HTTPS", "h", 443}}},
      {"SOCKS s:1", {{K::socks, "SOCKS", "s", 1}}},
      {"PROXY nohost", {{K::proxy, "PROXY", "", 0}}},
      {"PROXY h:0", {{K::proxy, "PROXY", "", 0}}},
      {"PROXY h:65536", {{K::proxy, "PROXY", "", 0}}},
      {"PROXY a:b:1", {{K::proxy, "PROXY", "", 0}}},
      {"SOCKS4 s:1", {{K::unknown, "SOCKS4", "", 0}}},
      {"DIRECT now", {{K::unknown, "DIRECT", "", 0}}},
      {"", {}},
      {" ; ", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parsePacResult(c.text), c.expected) << "'" << c.text << "'";
}

}  // namespace
}  // namespace orvanta
