#include "client/backend/proxy/proxy_credential_flow.h"

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/fake_http_client.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace net = platform::net;
using Answers = std::vector<std::optional<net::ProxyCredentials>>;

const Proxy kProxy{ProxyType::http, "proxy.corp", 8080};
const ProxySpace kSpace{"proxy.corp", 8080};

// The question as the notifications loop receives it; the test answers it.
struct Prompt {
  std::string message;
  std::function<void(bool, const std::string&, const std::string&)> callback;
};

struct ProxyCredentialFlowFixture {
  ProxyCredentialFlowFixture() {
    manager = std::make_shared<ProxyManager>(ProxyManager::Options{});
    manager->handleResolution(true, ProxyResolution::through(kProxy), {});
    ProxyCredentialFlow::Dependencies dependencies;
    dependencies.manager = manager;
    dependencies.notify = [this](NotificationsExternalEvent event) {
      auto& request = std::get<NotificationsExternalEvent::RequestProxyUserPassword>(event.value);
      prompts.push_back({request.message, request.callback});
    };
    dependencies.client = client;
    dependencies.probeUrl = [] { return std::string("https://api.example.test/"); };
    dependencies.credentialsAccepted = [this] { ++accepted; };
    flow = std::make_shared<ProxyCredentialFlow>(std::move(dependencies));
    manager->setCredentialsDelegate(flow);
  }

  // A challenge through the manager's hook, as a connection makes it.
  void challenge(ProxySpace space = kSpace) {
    manager->proxyAuthHandler()(
        {space.host, static_cast<uint16_t>(space.port), "", 0},
        [this](std::optional<net::ProxyCredentials> c) { answers.push_back(std::move(c)); });
  }

  // The probe's proxy challenges `times` times (each answered through the probe's own hook), then the back end
  // answers with `status`, or the request fails when the proxy kept refusing.
  void answerProbe(size_t index, int times, int status = 200) {
    auto request = client->request(index);
    std::optional<net::ProxyCredentials> given;
    for (int i = 0; i < times; ++i) {
      given.reset();
      request.connection.proxyAuthentication({kSpace.host, static_cast<uint16_t>(kSpace.port), "", i},
                                             [&](std::optional<net::ProxyCredentials> c) { given = c; });
      if (!given || given->password != "right") {
        client->fail(index, net::HttpError::proxyAuthenticationRequired, "proxy authentication required");
        return;
      }
    }
    client->answer(index, status);
  }

  std::shared_ptr<net::FakeHttpClient> client = std::make_shared<net::FakeHttpClient>();
  std::shared_ptr<ProxyManager> manager;
  std::shared_ptr<ProxyCredentialFlow> flow;
  std::vector<Prompt> prompts;
  Answers answers;
  int accepted = 0;
};

TEST(ProxyCredentialFlowTest, SimultaneousChallengesShareOnePromptAndTheAcceptedCredentials) {
  test::LogCapture log;
  ProxyCredentialFlowFixture f;
  f.challenge();
  f.challenge();
  ASSERT_EQ(f.prompts.size(), 1u);
  EXPECT_EQ(f.prompts[0].message, "Enter proxy password for proxy.corp:8080");
  EXPECT_TRUE(f.flow->promptShowing());
  EXPECT_TRUE(f.answers.empty());

  f.prompts[0].callback(true, "CORP\\alice", "right");
  ASSERT_EQ(f.client->requestCount(), 1u);
  const auto probe = f.client->request(0);
  EXPECT_EQ(probe.url, "https://api.example.test/");
  EXPECT_EQ(probe.timeout, std::chrono::milliseconds(60000));
  EXPECT_EQ(probe.connection.proxy.host, "proxy.corp");
  EXPECT_FALSE(probe.connection.proxy.credentials.has_value());
  f.answerProbe(0, 1, 403);  // any status of the back end counts: the proxy let the request through

  ASSERT_EQ(f.answers.size(), 2u);
  for (const auto& answer : f.answers) {
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->user, "CORP\\alice");
    EXPECT_EQ(answer->password, "right");
  }
  EXPECT_EQ(f.accepted, 1);
  EXPECT_FALSE(f.flow->promptShowing());
  // Stored: the next challenge of that proxy is answered at once, another proxy's is not.
  f.challenge();
  EXPECT_EQ(f.prompts.size(), 1u);
  ASSERT_EQ(f.answers.size(), 3u);
  EXPECT_EQ(f.answers[2]->user, "CORP\\alice");
  f.challenge({"proxy.corp", 3128});
  EXPECT_EQ(f.prompts.size(), 2u);

  for (const auto& entry : log.entries())
    EXPECT_EQ(entry.message.find("right"), std::string::npos) << entry.message;
}

TEST(ProxyCredentialFlowTest, CancelOrRefusedProbeEndsTheChallengesWithoutStoring) {
  const struct {
    const char* name;
    bool ok;
    int probeChallenges;  // -1: no probe expected
  } cases[] = {
      {"cancelled", false, -1},
      {"wrong password", true, 2},
  };
  for (const auto& c : cases) {
    ProxyCredentialFlowFixture f;
    f.challenge();
    f.challenge();
    f.prompts.at(0).callback(c.ok, "alice", "wrong");
    if (c.probeChallenges < 0) {
      EXPECT_EQ(f.client->requestCount(), 0u) << c.name;
    } else {
      ASSERT_EQ(f.client->requestCount(), 1u) << c.name;
      f.answerProbe(0, c.probeChallenges);
    }
    ASSERT_EQ(f.answers.size(), 2u) << c.name;
    EXPECT_FALSE(f.answers[0].has_value() || f.answers[1].has_value()) << c.name;
    EXPECT_EQ(f.accepted, 0) << c.name;
    EXPECT_FALSE(f.flow->promptShowing()) << c.name;
    EXPECT_FALSE(f.manager->proxyCredentialsStorage().credentials(kSpace).has_value()) << c.name;
  }
}

TEST(ProxyCredentialFlowTest, ProbeWithoutChallengeStoresNothingButStillReconnects) {
  ProxyCredentialFlowFixture f;
  f.challenge();
  f.prompts.at(0).callback(true, "alice", "right");
  f.answerProbe(0, 0);
  ASSERT_EQ(f.answers.size(), 1u);
  EXPECT_EQ(f.answers[0]->user, "alice");
  EXPECT_EQ(f.accepted, 1);
  EXPECT_FALSE(f.manager->proxyCredentialsStorage().credentials(kSpace).has_value());
}

TEST(ProxyCredentialFlowTest, OtherProxiesWaitingAreNotGivenTheCredentials) {
  ProxyCredentialFlowFixture f;
  f.challenge();
  f.challenge({"elsewhere", 8080});
  f.prompts.at(0).callback(true, "alice", "right");
  f.answerProbe(0, 1);
  ASSERT_EQ(f.answers.size(), 2u);
  EXPECT_TRUE(f.answers[0].has_value());
  EXPECT_FALSE(f.answers[1].has_value());
}

TEST(ProxyCredentialFlowTest, WithoutAnActiveProxyTheEnteredValuesAnswerUntested) {
  ProxyCredentialFlowFixture f;
  f.manager->handleResolution(true, ProxyResolution::direct(), {});
  f.challenge();
  EXPECT_EQ(f.prompts.at(0).message, "Enter proxy password for ");
  f.prompts.at(0).callback(true, "alice", "typed");
  EXPECT_EQ(f.client->requestCount(), 0u);
  ASSERT_EQ(f.answers.size(), 1u);
  EXPECT_EQ(f.answers[0]->password, "typed");
  EXPECT_EQ(f.accepted, 0);
}

}  // namespace
}  // namespace orvanta
