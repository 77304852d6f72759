// Session discovery through the back-end service against the peer's HTTPS back end.

#include <future>

#include <gtest/gtest.h>

#include "client/backend/http/backend_peer_fixture.h"
#include "client/backend/organization_allow_list.h"
#include "client/backend/the_backend_service.h"
#include "client/framework/storage/user_defaults.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
using Kind = BackendCallStatus::Kind;

// A remote-support answer as the back end sends it: the configuration's members at the top level, beside them
// the servers, the host token and the session id.
json rsAnswer(int64_t organization = 77) {
  json answer = json::parse(R"({
    "pin": 123456789,
    "sessionfeatures": {"screenshot": true, "privacycurtain": true, "auto_close_file_retention": "",
                        "laserpointer": true, "chat": true, "filetransfer": "full", "remotecontrol": true,
                        "show_license_agreement": false, "focusonchat": false, "record_opt_out_allowed": false},
    "settings": {"startwithrc": false, "recording": true},
    "summaryEnabled": false,
    "validation": {"enabled": false, "eku_filter": "", "private_key_filter": false,
                   "issuing_certificate2": "", "issuing_certificate3": "", "reject_expired_date": false},
    "servers": {"support": {"endpoint": "https://rs7.example/session"}},
    "hostAuthToken": "rs-host-token",
    "id": "device-77"
  })");
  answer["OrganizationId"] = organization;
  return answer;
}

json liveAnswer() {
  return json::parse(
      R"({"id": "live-session-5", "servers": {"live": {"endpoint": "https://live.example/x"}}})");
}

class RefuseAll final : public BackendServiceOrganizationIDValidator {
 public:
  bool isAllowed(const std::string&) override { return false; }
};

class SessionDiscoveryTest : public test::BackendPeerTest {
 protected:
  void SetUp() override {
    BackendPeerTest::SetUp();
    if (HasFatalFailure())
      return;
    core_ = makeCore();
    service_ = std::make_unique<TheBackendService>(
        core_, TheBackendService::Dependencies{config_.get(), signer_.get(), "1", "1"});
  }

  std::pair<std::optional<SessionInitiationData>, BackendCallStatus> discover(const std::string& code) {
    std::promise<std::pair<std::optional<SessionInitiationData>, BackendCallStatus>> promise;
    auto future = promise.get_future();
    service_->initiateSupport(
        code, [&promise](std::optional<SessionInitiationData> data, BackendCallStatus status) {
          promise.set_value({std::move(data), status});
        });
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
  }

  // The routes the peer saw, in order.
  std::vector<std::string> routesSeen() {
    std::vector<std::string> routes;
    for (const auto& request : peer_->requests())
      routes.push_back(request["url"].get<std::string>().substr(5));  // after "/api/"
    return routes;
  }

  void scriptRs(json answer, int status = 200) {
    peer_->script({{"route", "support/connectsecure"},
                   {"status", status},
                   {"json", std::move(answer)},
                   {"secure", status == 200}});
  }
  void scriptLive(json answer, int status = 200) {
    peer_->script({{"route", "live/connect"}, {"status", status}, {"json", std::move(answer)}});
  }

  std::shared_ptr<CoreRequestHTTPService> core_;
  std::unique_ptr<TheBackendService> service_;
};

TEST_F(SessionDiscoveryTest, NumericCodeIsRemoteSupportOnly) {
  test::LogCapture capture;
  scriptRs(rsAnswer());
  auto [data, status] = discover("123456789");
  ASSERT_EQ(status, BackendCallStatus::of(Kind::success));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->config.organizationId, 77);
  EXPECT_EQ(data->connectionInfo,
            (SessionConnectionInfo{"https://rs7.example/session", SessionPlatform::remoteSupport,
                                   "rs-host-token", "device-77"}));

  // Its failure is final.
  scriptRs(json{{"refcode", "session_ended"}}, 410);
  std::tie(data, status) = discover("123456789");
  EXPECT_EQ(status, BackendCallStatus::of(Kind::sessionEnded));
  EXPECT_EQ(routesSeen(), (std::vector<std::string>{"support/connectsecure", "support/connectsecure"}));

  for (const auto& entry : capture.entries())
    for (const char* secret : {"123456789", "rs-host-token"})
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
}

TEST_F(SessionDiscoveryTest, ACodeWithLettersFallsBackToLive) {
  test::LogCapture capture;
  scriptRs(json{{"description", "unknown code"}}, 404);
  scriptLive(liveAnswer());
  auto [data, status] = discover("AB12cd");
  ASSERT_EQ(status, BackendCallStatus::of(Kind::success));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->config, SupportConfig::minimalLive("live-session-5"));
  EXPECT_EQ(data->connectionInfo, (SessionConnectionInfo{"https://live.example/x", SessionPlatform::live,
                                                         "live-session-5", "live-session-5"}));
  ASSERT_TRUE(service_->liveConnectionInfo());
  EXPECT_EQ(service_->liveConnectionInfo()->endpoint, "https://live.example/x");

  const auto seen = peer_->requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1]["url"], "/api/live/connect");
  EXPECT_EQ(seen[1]["body"], R"({"code":"AB12cd","server_tag":"default"})");
  EXPECT_EQ(test::header(seen[1], "X-Debug-Trace-Id"), "<none>");

  // A Live session starts without any request.
  std::promise<BackendCallStatus> started;
  service_->setClientName("mac-pkg");
  service_->startSupportMeeting(
      "AB12cd", data->connectionInfo, false,
      [&](std::optional<SupportData> d, BackendCallStatus s, std::optional<std::string>) {
        EXPECT_EQ(d->hostAuthToken, "live-session-5");
        started.set_value(s);
      });
  EXPECT_EQ(started.get_future().get(), BackendCallStatus::of(Kind::success));
  EXPECT_EQ(peer_->requests().size(), 2u);

  // The next discovery forgets the Live answer.
  scriptRs(rsAnswer());
  discover("AB12cd");
  EXPECT_FALSE(service_->liveConnectionInfo());
  for (const auto& entry : capture.entries())
    EXPECT_EQ(entry.message.find("live-session-5"), std::string::npos) << entry.message;
}

TEST_F(SessionDiscoveryTest, ARefusedOrganisationIsFinal) {
  service_->setOrgIDValidator(std::make_shared<RefuseAll>());
  scriptRs(rsAnswer());
  scriptLive(liveAnswer());
  auto [data, status] = discover("AB12cd");
  EXPECT_FALSE(data);
  EXPECT_EQ(status, BackendCallStatus::of(Kind::organizationNotAllowed));
  EXPECT_EQ(routesSeen(), std::vector<std::string>{"support/connectsecure"});
}

TEST_F(SessionDiscoveryTest, DiscoveryFailures) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    BackendCallStatus status;
  };
  const auto undecodable = BackendCallStatus::of(Kind::failedToDeserializeResponseIntoDictionary);
  const Case cases[] = {
      {"servers without support",
       [](json& j) {
         j["servers"] = {{"live", {{"endpoint", "x"}}}};
       },
       undecodable},
      {"empty endpoint", [](json& j) { j["servers"]["support"]["endpoint"] = ""; }, undecodable},
      {"host token a number", [](json& j) { j["hostAuthToken"] = 5; }, undecodable},
      {"id a number", [](json& j) { j["id"] = 5; }, undecodable},
      {"no OrganizationId", [](json& j) { j.erase("OrganizationId"); }, undecodable},
  };
  for (const auto& c : cases) {
    auto answer = rsAnswer();
    c.change(answer);
    scriptRs(answer);
    EXPECT_EQ(discover("555").second, c.status) << c.name;
  }

  // An empty host token and no id are accepted.
  auto answer = rsAnswer();
  answer["hostAuthToken"] = "";
  answer.erase("id");
  scriptRs(answer);
  auto [data, status] = discover("555");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->connectionInfo.deviceId, "");
  EXPECT_FALSE(data->config.id);

  // Live answers that do not do: no id, an id that is a number, no endpoint.
  const json badLive[] = {json{{"servers", liveAnswer()["servers"]}}, json{{"id", 5}}, json{{"id", "l-1"}}};
  for (const auto& live : badLive) {
    scriptRs(json{{"description", "no"}}, 404);
    scriptLive(live);
    EXPECT_EQ(discover("abc").second, undecodable) << live.dump();
  }

  // The allow list in the chain: only 7 and 9.
  std::string dir = "/tmp/orvanta-orgs-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  UserDefaults defaults(std::filesystem::path(dir) / "defaults.json");
  defaults.set("OrganizationIDs", "7,9");
  service_->setOrgIDValidator(
      std::make_shared<PKGOrganizationIDValidator>(defaults, [](const char*) { return std::nullopt; }));
  scriptRs(rsAnswer(9));
  EXPECT_EQ(discover("1").second, BackendCallStatus::of(Kind::success));
  EXPECT_EQ(PKGOrganizationIDStore::lastUsedOrganizationID(defaults), "9");
  scriptRs(rsAnswer(8));
  EXPECT_EQ(discover("1").second, BackendCallStatus::of(Kind::organizationNotAllowed));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvanta
