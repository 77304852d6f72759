// Proxy authentication end to end against the Node peer's two proxies, the Basic one and the NTLM one: the
// request core and a Socket.IO client take their proxy from the proxy manager, the credential question is
// answered by the test (as the notifications loop would), the probe goes through the real proxy and accepted
// credentials land in a real file store that a later run reads.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "client/backend/http/backend_peer_fixture.h"
#include "client/backend/proxy/proxy_credential_flow.h"
#include "client/backend/proxy/proxy_manager.h"
#include "platform/secrets/file_secret_store.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace net = platform::net;
using namespace std::chrono_literals;

struct ProxyAccount {
  const char* name;
  uint16_t (test::PeerProcess::*port)() const;
  const char* user;
  const char* password;
};

const ProxyAccount kBasic{"Basic", &test::PeerProcess::proxyPort, "proxyuser", "proxypass"};
const ProxyAccount kNtlm{"NTLM", &test::PeerProcess::ntlmProxyPort, "ntlmuser", "ntlmpass"};

class RecordingState final : public ProxyStateDelegate {
 public:
  void proxyStateChanged(std::optional<Proxy> proxy) override {
    std::lock_guard lock(mutex);
    told.push_back(std::move(proxy));
  }
  std::mutex mutex;
  std::vector<std::optional<Proxy>> told;
};

class ProxyAuthenticationTest : public test::BackendPeerTest {
 protected:
  // One run of the client: a manager with its store in `storeFolder_`, its credential flow and a request core.
  struct Run {
    std::shared_ptr<ProxyManager> manager;
    std::shared_ptr<ProxyCredentialFlow> flow;
    std::shared_ptr<CoreRequestHTTPService> core;
    std::shared_ptr<RecordingState> state = std::make_shared<RecordingState>();
    std::mutex mutex;
    int prompts = 0;
    int accepted = 0;
    bool answerOk = true;
    std::string user;
    std::string password;
    std::vector<std::thread> answering;
    ~Run() {
      for (auto& thread : answering)
        thread.join();
    }
  };

  void SetUp() override {
    BackendPeerTest::SetUp();
    char pattern[] = "/tmp/orvanta-proxy-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    storeFolder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(storeFolder_); }

  std::unique_ptr<Run> startRun(const ProxyAccount& account,
                                std::string user,
                                std::string password,
                                bool ok = true) {
    auto run = std::make_unique<Run>();
    run->user = std::move(user);
    run->password = std::move(password);
    run->answerOk = ok;
    ProxyManager::Options options;
    options.credentialsStorage = std::make_shared<ProxyCredentialsStorage>(
        std::make_shared<platform::secrets::FileSecretStore>(storeFolder_ / "secrets"));
    run->manager = std::make_shared<ProxyManager>(std::move(options));
    run->manager->setStateDelegate(run->state);
    usePeerProxy(*run, account);

    ProxyCredentialFlow::Dependencies dependencies;
    dependencies.manager = run->manager;
    Run* raw = run.get();
    // The question is answered a little later on another thread, as the notifications loop does.
    dependencies.notify = [raw](NotificationsExternalEvent event) {
      auto request = std::get<NotificationsExternalEvent::RequestProxyUserPassword>(std::move(event.value));
      std::lock_guard lock(raw->mutex);
      ++raw->prompts;
      raw->answering.emplace_back([raw, callback = request.callback] {
        std::this_thread::sleep_for(200ms);
        callback(raw->answerOk, raw->user, raw->password);
      });
    };
    dependencies.client = net::networkHttpClient();
    const std::string base = config_->BaseUrl();
    dependencies.probeUrl = [base] { return base; };
    dependencies.trustAnchorsPem = {peer_->caPem()};
    // Qt answers an NTLM proxy's refusal by trying again without end, so a wrong NTLM password ends the probe
    // by its time limit; shorter here than the program's 60 s.
    dependencies.probeTimeout = 5s;
    dependencies.credentialsAccepted = [raw] {
      std::lock_guard lock(raw->mutex);
      ++raw->accepted;
    };
    run->flow = std::make_shared<ProxyCredentialFlow>(std::move(dependencies));
    run->manager->setCredentialsDelegate(run->flow);
    run->core = makeCore();
    run->core->setProxyManager(run->manager);
    return run;
  }

  void usePeerProxy(Run& run, const ProxyAccount& account) {
    run.manager->handleResolution(
        true, ProxyResolution::through({ProxyType::http, "127.0.0.1", (peer_->process().*account.port)()}),
        {});
  }

  // True when the request reached the back end through the proxy.
  bool requestReachesBackend(Run& run) {
    peer_->reset();
    initiate(*run.core);
    return peer_->requests().size() == 1;
  }

  int prompts(Run& run) {
    std::lock_guard lock(run.mutex);
    return run.prompts;
  }

  std::filesystem::path storeFolder_;
};

TEST_F(ProxyAuthenticationTest, PromptProbeAndStoreThenALaterRunNeedsNoPrompt) {
  for (const auto* account : {&kBasic, &kNtlm}) {
    SCOPED_TRACE(account->name);
    test::LogCapture log;
    {
      auto first = startRun(*account, account->user, account->password);
      EXPECT_TRUE(requestReachesBackend(*first));
      EXPECT_EQ(prompts(*first), 1);
      EXPECT_EQ(first->accepted, 1);
      const ProxySpace space{"127.0.0.1", (peer_->process().*account->port)()};
      ASSERT_TRUE(first->manager->proxyCredentialsStorage().credentials(space).has_value());
      // Later requests of the same run are answered from memory.
      EXPECT_TRUE(requestReachesBackend(*first));
      EXPECT_EQ(prompts(*first), 1);
    }
    {
      auto later = startRun(*account, "nobody", "nothing");
      EXPECT_TRUE(requestReachesBackend(*later));
      EXPECT_EQ(prompts(*later), 0);
      EXPECT_EQ(later->manager->proxyDescription(),
                "Proxy host: 127.0.0.1:" + std::to_string((peer_->process().*account->port)()) +
                    "\nProxy credential: " + account->user);
    }
    for (const auto& entry : log.entries())
      EXPECT_EQ(entry.message.find(account->password), std::string::npos) << entry.message;
    std::filesystem::remove_all(storeFolder_ / "secrets");
  }
}

TEST_F(ProxyAuthenticationTest, CancelOrWrongPasswordEndsTheRequestAfterOnePrompt) {
  for (const auto* account : {&kBasic, &kNtlm}) {
    for (bool cancel : {true, false}) {
      SCOPED_TRACE(std::string(account->name) + (cancel ? " cancelled" : " wrong password"));
      auto run = startRun(*account, account->user, "wrong", !cancel);
      EXPECT_FALSE(requestReachesBackend(*run));
      EXPECT_EQ(prompts(*run), 1);
      EXPECT_EQ(run->accepted, 0);
      EXPECT_FALSE(run->manager->proxyCredentialsStorage()
                       .credentials({"127.0.0.1", (peer_->process().*account->port)()})
                       .has_value());
    }
  }
}

TEST_F(ProxyAuthenticationTest, SimultaneousChallengesAskOnce) {
  auto run = startRun(kNtlm, kNtlm.user, kNtlm.password);
  peer_->reset();
  auto one = std::async(std::launch::async, [&] { return initiate(*run->core); });
  auto two = std::async(std::launch::async, [&] { return initiate(*run->core); });
  one.get();
  two.get();
  EXPECT_EQ(peer_->requests().size(), 2u);
  EXPECT_EQ(prompts(*run), 1);
}

TEST_F(ProxyAuthenticationTest, SocketAndRequestsFollowAProxyChange) {
  auto run = startRun(kBasic, kBasic.user, kBasic.password);
  ASSERT_TRUE(requestReachesBackend(*run));

  platform::socketio::SocketIoOptions options;
  options.url = peer_->process().url();
  options.reconnects = false;
  std::weak_ptr<ProxyManager> weak = run->manager;
  options.connectionProvider = [weak] {
    auto manager = weak.lock();
    return manager ? manager->connectionOptions() : net::ConnectionOptions{};
  };
  auto socket = platform::socketio::SocketIoClient::create(options);
  socket->connect();
  ASSERT_TRUE(test::eventually(
      [&] { return socket->status() == platform::socketio::SocketIoStatus::connected; }, 20s));
  EXPECT_EQ(prompts(*run), 1);  // the socket's challenge was answered from memory

  // The NTLM proxy takes over: the next request asks for its password, the next engine connection uses it.
  usePeerProxy(*run, kNtlm);
  {
    std::lock_guard lock(run->state->mutex);
    ASSERT_EQ(run->state->told.size(), 2u);
    EXPECT_EQ(run->state->told[1]->port, peer_->process().ntlmProxyPort());
  }
  run->user = kNtlm.user;
  run->password = kNtlm.password;
  EXPECT_TRUE(requestReachesBackend(*run));
  EXPECT_EQ(prompts(*run), 2);
  const auto ntlmStats = [&] {
    net::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(peer_->process().ntlmProxyPort()) + "/ntlm-stats";
    std::promise<std::string> body;
    auto call = net::sendHttpRequest(request, [&](net::HttpResponse r) { body.set_value(r.body); });
    return nlohmann::json::parse(body.get_future().get(), nullptr, false);
  };
  const int requestsBefore = ntlmStats().value("requests", 0);
  socket->reconnect();
  ASSERT_TRUE(test::eventually(
      [&] {
        return socket->status() == platform::socketio::SocketIoStatus::connected &&
               ntlmStats().value("requests", 0) > requestsBefore;
      },
      20s, 20ms));
  EXPECT_EQ(prompts(*run), 2);
  socket->disconnect();
}

}  // namespace
}  // namespace orvanta
