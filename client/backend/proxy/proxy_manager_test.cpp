#include "client/backend/proxy/proxy_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

namespace net = platform::net;

class FixedResolver final : public ProxyResolving {
 public:
  ProxyResolution result;
  int calls = 0;
  void resolve(const std::string& target, std::function<void(ProxyResolution)> completion) override {
    ++calls;
    lastTarget = target;
    completion(result);
  }
  std::string lastTarget;
};

class RecordingStateDelegate final : public ProxyStateDelegate {
 public:
  std::vector<std::optional<Proxy>> told;
  void proxyStateChanged(std::optional<Proxy> proxy) override { told.push_back(std::move(proxy)); }
};

class RecordingCredentialDelegate final : public ProxyCredentialDelegate {
 public:
  std::vector<ProxySpace> asked;
  void provideProxyCredentials(const ProxySpace& space, net::ProxyAuthAnswer answer) override {
    asked.push_back(space);
    answer(net::ProxyCredentials{"alice", "secret"});
  }
};

struct ProxyManagerFixture {
  explicit ProxyManagerFixture(ProxyManager::Options options = {}) {
    options.resolver = resolver;
    manager = std::make_shared<ProxyManager>(std::move(options));
    manager->setStateDelegate(state);
  }
  std::shared_ptr<FixedResolver> resolver = std::make_shared<FixedResolver>();
  std::shared_ptr<RecordingStateDelegate> state = std::make_shared<RecordingStateDelegate>();
  std::shared_ptr<ProxyManager> manager;
};

const Proxy kProxyA{ProxyType::http, "proxy.corp", 8080};

TEST(ProxyManagerTest, ResolutionResultsChangeTheActiveProxyAndTellTheDelegateOnChanges) {
  using R = ProxyResolution;
  const auto failure = R::failed(ProxyResolutionError::unexpected());
  const struct {
    const char* name;
    std::optional<Proxy> before;
    bool apply;
    R result;
    std::optional<Proxy> after;
    std::vector<std::optional<Proxy>> told;
  } cases[] = {
      {"first proxy", std::nullopt, true, R::through(kProxyA), kProxyA, {kProxyA}},
      {"same proxy again", kProxyA, true, R::through(kProxyA), kProxyA, {}},
      {"port change",
       kProxyA,
       true,
       R::through({ProxyType::http, "proxy.corp", 3128}),
       Proxy{ProxyType::http, "proxy.corp", 3128},
       {Proxy{ProxyType::http, "proxy.corp", 3128}}},
      {"type change",
       kProxyA,
       true,
       R::through({ProxyType::socks, "proxy.corp", 8080}),
       Proxy{ProxyType::socks, "proxy.corp", 8080},
       {Proxy{ProxyType::socks, "proxy.corp", 8080}}},
      {"direct clears", kProxyA, true, R::direct(), std::nullopt, {std::nullopt}},
      {"direct without proxy", std::nullopt, true, R::direct(), std::nullopt, {}},
      {"failure clears", kProxyA, true, failure, std::nullopt, {std::nullopt}},
      {"kept result ignored", std::nullopt, false, R::through(kProxyA), std::nullopt, {}},
      {"kept direct ignored", kProxyA, false, R::direct(), kProxyA, {}},
      {"kept failure clears", kProxyA, false, failure, std::nullopt, {std::nullopt}},
  };
  for (const auto& c : cases) {
    ProxyManagerFixture f;
    if (c.before)
      f.manager->handleResolution(true, R::through(*c.before), {});
    f.state->told.clear();
    f.resolver->result = c.result;
    bool completed = false;
    f.manager->resolveProxy(c.apply, [&] { completed = true; });
    EXPECT_TRUE(completed) << c.name;
    EXPECT_EQ(f.resolver->lastTarget, ProxyManager::kResolutionTargetURL) << c.name;
    EXPECT_EQ(f.manager->activeProxy(), c.after) << c.name;
    EXPECT_EQ(f.state->told, c.told) << c.name;
    EXPECT_EQ(f.manager->proxySettings().type == net::ProxyType::direct, !c.after) << c.name;
  }
}

TEST(ProxyManagerTest, AbsentApplyOnlyCompletes) {
  ProxyManagerFixture f;
  bool completed = false;
  f.manager->resolveProxy(std::nullopt, [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_EQ(f.resolver->calls, 0);
}

TEST(ProxyManagerTest, CommandLineProxyIsUsedWithoutResolutionOrAnnouncement) {
  const struct {
    std::string url;
    std::optional<Proxy> active;
    int resolutions;
  } cases[] = {
      {"10.1.2.3:8080", Proxy{ProxyType::https, "10.1.2.3", 8080}, 0},
      {"proxy.corp", Proxy{ProxyType::https, "proxy.corp", 3128}, 0},
      {"proxy.corp:http", Proxy{ProxyType::https, "proxy.corp", 3128}, 0},
      {"http://proxy.corp:81/", Proxy{ProxyType::https, "proxy.corp", 81}, 0},
      // No host: the system's settings decide.
      {":8080", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    ProxyManager::Options options;
    options.proxyURL = c.url;
    ProxyManagerFixture f(options);
    f.manager->resolveProxy(true);
    EXPECT_EQ(f.manager->activeProxy(), c.active) << c.url;
    EXPECT_EQ(f.resolver->calls, c.resolutions) << c.url;
    EXPECT_TRUE(f.state->told.empty()) << c.url;
  }
}

TEST(ProxyManagerTest, ConnectionsTakeTheActiveProxyByKind) {
  const struct {
    Proxy proxy;
    net::ProxyType type;
  } cases[] = {
      {{ProxyType::http, "h", 1}, net::ProxyType::http},
      {{ProxyType::https, "h", 2}, net::ProxyType::http},
      {{ProxyType::socks, "h", 3}, net::ProxyType::socks5},
      {{ProxyType::http, "h", 70000}, net::ProxyType::direct},
  };
  for (const auto& c : cases) {
    ProxyManagerFixture f;
    f.manager->handleResolution(true, ProxyResolution::through(c.proxy), {});
    const auto connection = f.manager->connectionOptions();
    EXPECT_EQ(connection.proxy.type, c.type) << c.proxy.port;
    if (c.type != net::ProxyType::direct) {
      EXPECT_EQ(connection.proxy.host, "h");
      EXPECT_EQ(connection.proxy.port, c.proxy.port);
    }
    EXPECT_FALSE(connection.proxy.credentials.has_value());
    EXPECT_TRUE(static_cast<bool>(connection.proxyAuthentication));
  }
}

TEST(ProxyManagerTest, ChallengesGoToTheCredentialDelegateOnlyOnTheFirstTry) {
  ProxyManagerFixture f;
  auto handler = f.manager->proxyAuthHandler();
  std::vector<std::optional<net::ProxyCredentials>> answers;
  const auto record = [&](std::optional<net::ProxyCredentials> c) { answers.push_back(std::move(c)); };

  handler({"proxy.corp", 8080, "realm", 0}, record);  // no delegate yet
  auto delegate = std::make_shared<RecordingCredentialDelegate>();
  f.manager->setCredentialsDelegate(delegate);
  handler({"proxy.corp", 8080, "realm", 0}, record);
  handler({"proxy.corp", 8080, "realm", 1}, record);  // the credentials were refused
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_FALSE(answers[0].has_value());
  ASSERT_TRUE(answers[1].has_value());
  EXPECT_EQ(answers[1]->user, "alice");
  EXPECT_FALSE(answers[2].has_value());
  EXPECT_EQ(delegate->asked, (std::vector<ProxySpace>{{"proxy.corp", 8080}}));
}

TEST(ProxyManagerTest, CommandLineCredentialsAnswerTheFirstChallengeWithoutAskingAnybody) {
  const struct {
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> answeredUser;  // "alice" comes from the delegate
  } cases[] = {
      {"cli-user", "cli-pass", "cli-user"},
      {"cli-user", std::nullopt, "alice"},
      {std::nullopt, "cli-pass", "alice"},
  };
  for (const auto& c : cases) {
    ProxyManager::Options options;
    options.proxyUsername = c.user;
    options.proxyPassword = c.password;
    ProxyManagerFixture f(options);
    auto delegate = std::make_shared<RecordingCredentialDelegate>();
    f.manager->setCredentialsDelegate(delegate);
    auto handler = f.manager->proxyAuthHandler();
    std::vector<std::optional<net::ProxyCredentials>> answers;
    const auto record = [&](std::optional<net::ProxyCredentials> given) {
      answers.push_back(std::move(given));
    };
    handler({"proxy.corp", 8080, "realm", 0}, record);
    handler({"proxy.corp", 8080, "realm", 1}, record);  // refused: never offered again
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0].has_value());
    EXPECT_EQ(answers[0]->user, c.answeredUser);
    EXPECT_FALSE(answers[1].has_value());
    EXPECT_EQ(delegate->asked.size(), c.answeredUser == "alice" ? 1u : 0u);
  }
}

TEST(ProxyManagerTest, DescriptionNamesHostAndAccountButNeverThePassword) {
  {
    ProxyManagerFixture f;
    EXPECT_EQ(f.manager->proxyDescription(), std::nullopt);
    f.manager->handleResolution(true, ProxyResolution::through(kProxyA), {});
    EXPECT_EQ(f.manager->proxyDescription(), "Proxy host: proxy.corp:8080\nProxy credential: N/A");
    f.manager->proxyCredentialsStorage().store({"proxy.corp", 8080}, {"stored-user", "stored-pass"});
    EXPECT_EQ(f.manager->proxyDescription(), "Proxy host: proxy.corp:8080\nProxy credential: stored-user");
    EXPECT_EQ(f.manager->keychainProxyCredentials("proxy.corp")->password, "stored-pass");
    EXPECT_FALSE((f.manager->keychainProxyCredentials("other")).has_value());
  }
  {
    ProxyManager::Options options;
    options.proxyUsername = "cli-user";
    options.proxyPassword = "cli-pass";
    ProxyManagerFixture f(options);
    f.manager->handleResolution(true, ProxyResolution::through(kProxyA), {});
    const auto text = f.manager->proxyDescription().value_or("");
    EXPECT_EQ(text, "Proxy host: proxy.corp:8080\nProxy credential: cli-user");
  }
}

}  // namespace
}  // namespace orvanta
