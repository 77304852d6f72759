// Proxy resolution with PAC files downloaded from the Node test peer (tests/peer/routes/pac.js) through the
// HTTP layer, and evaluated by the PAC helper.

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "client/backend/proxy/proxy_manager.h"
#include "client/backend/proxy/proxy_resolver.h"
#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using R = ProxyResolution;
using E = ProxyResolutionError;
using Settings = platform::net::DesktopProxySettings;

class ListProvider final : public ProxyConfigProvider {
 public:
  explicit ListProvider(std::vector<ProxyEntry> list) : list_(std::move(list)) {}
  std::optional<std::vector<ProxyEntry>> proxies(const std::string&) override { return list_; }

 private:
  std::vector<ProxyEntry> list_;
};

ProxyEntry pacUrl(std::string url) {
  ProxyEntry entry;
  entry.type = kProxyTypeAutoConfigurationURL;
  entry.autoConfigURL = std::move(url);
  return entry;
}

class ProxyResolutionTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new test::PeerProcess();
    if (!peer_->start({})) {
      delete peer_;
      peer_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(peer_, nullptr) << "the Node test peer did not start (npm ci in tests/peer?)";
  }

  static std::string pac(const std::string& name) { return peer_->url() + "/pac/" + name; }

  static R resolve(std::shared_ptr<ProxyConfigProvider> provider, const std::string& target) {
    ProxyResolverConfig config;
    config.configProvider = std::move(provider);
    config.scriptFetcher = std::make_shared<HttpProxyScriptFetcher>(platform::net::networkHttpClient());
    auto resolver = std::make_shared<ProxyResolver>(config);
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    resolver->resolve(target, [promise](R result) { promise->set_value(std::move(result)); });
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
  }

  static inline test::PeerProcess* peer_ = nullptr;
};

TEST_F(ProxyResolutionTest, DesktopPacUrlIsDownloadedAndEvaluatedUnlessTheEnvironmentDecides) {
  Settings automatic;
  automatic.mode = Settings::Mode::automatic;
  automatic.autoconfigUrl = pac("good.pac");
  const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string target;
    R expected;
  } cases[] = {
      {"PAC proxy",
       {},
       "wss://api.example.test/socket.io/",
       R::through({ProxyType::http, "pac-proxy.test", 3128})},
      {"PAC direct", {}, "https://host.direct.test/", R::direct()},
      {"environment wins",
       {{"HTTPS_PROXY", "http://env.corp:8080"}},
       "https://api.example.test/",
       R::through({ProxyType::http, "env.corp", 8080})},
      {"no_proxy",
       {{"https_proxy", "env.corp:8080"}, {"no_proxy", ".example.test"}},
       "https://api.example.test/",
       R::direct()},
  };
  for (const auto& c : cases) {
    auto provider = std::make_shared<SystemProxyConfigProvider>(SystemProxyConfigProvider::Sources{
        [&](const std::string& name) -> std::optional<std::string> {
          auto found = c.environment.find(name);
          return found == c.environment.end() ? std::nullopt : std::optional(found->second);
        },
        [&] { return std::optional<Settings>(automatic); }});
    EXPECT_EQ(resolve(provider, c.target), c.expected) << c.name;
  }
}

TEST_F(ProxyResolutionTest, FailedDownloadsAndRunawayScriptsFallToTheNextEntry) {
  const ProxyEntry fixed{kProxyTypeHTTP, "next.corp", 3128, {}, {}};
  const struct {
    const char* name;
    std::vector<ProxyEntry> list;
    R expected;
  } cases[] = {
      // The 404 page is a valid script that would name a proxy: it must not be evaluated.
      {"404", {pacUrl(pac("missing.pac")), fixed}, R::through({ProxyType::http, "next.corp", 3128})},
      {"404 alone", {pacUrl(pac("missing.pac"))}, R::failed(E::allFailed({E::unexpected()}))},
      {"nothing listening",
       {pacUrl("http://127.0.0.1:9/proxy.pac"), fixed},
       R::through({ProxyType::http, "next.corp", 3128})},
      {"endless loop", {pacUrl(pac("loop.pac")), fixed}, R::through({ProxyType::http, "next.corp", 3128})},
      {"endless allocation",
       {pacUrl(pac("alloc.pac")), fixed},
       R::through({ProxyType::http, "next.corp", 3128})},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(resolve(std::make_shared<ListProvider>(c.list), "https://api.example.test/"), c.expected)
        << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << c.name;
  }
}

TEST_F(ProxyResolutionTest, TheManagerAppliesTheResolvedProxy) {
  ProxyResolverConfig config;
  config.configProvider = std::make_shared<ListProvider>(std::vector<ProxyEntry>{pacUrl(pac("good.pac"))});
  config.scriptFetcher = std::make_shared<HttpProxyScriptFetcher>(platform::net::networkHttpClient());
  ProxyManager::Options options;
  options.resolver = std::make_shared<ProxyResolver>(config);
  auto manager = std::make_shared<ProxyManager>(std::move(options));
  std::promise<void> done;
  manager->resolveProxy(true, [&] { done.set_value(); });
  ASSERT_EQ(done.get_future().wait_for(30s), std::future_status::ready);
  EXPECT_EQ(manager->activeProxy(), (Proxy{ProxyType::http, "pac-proxy.test", 3128}));
}

}  // namespace
}  // namespace orvanta
