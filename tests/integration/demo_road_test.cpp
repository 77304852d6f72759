// The demo's road, headless under a private Xvfb: the demo build of the client (build/demo/Orvanta) joins the
// session of the Node peer's scripted technician, with the test authority given only through the client
// configuration's trust anchors. The road runs once for the suite; each test checks one
// part of what it left: the loops' states in the client's log, the join payload, the chat both ways, the tiles,
// the click on a test window, and the log files against the run's secrets.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/integration/demo_client_run.h"

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace demo;
using Json = nlohmann::json;

// The technician clicks the middle of the test window.
constexpr int kWindowX = 60;
constexpr int kWindowY = 60;
constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 140;
constexpr int kClickX = kWindowX + kWindowWidth / 2;
constexpr int kClickY = kWindowY + kWindowHeight / 2;
constexpr const char* kChatLine = "Hi Ada, the printer says it is offline.";

// The technician's session runs over TLS like discovery: the session socket trusts the configuration's anchors.
constexpr bool kSessionOverTls = true;

// What one run of the road left behind.
struct Road {
  std::string setupError;
  std::map<std::string, std::string> secrets;
  Json report;
  Json proxyStats;
  std::vector<std::string> windowLines;
  // What the demo build printed: among it each message its chat pane showed ("chat pane: ...").
  std::vector<std::string> clientOutput;
  std::vector<LogLine> clientLog;
  std::vector<fs::path> logFiles;
  std::optional<int> clientExit;
  bool endedByTest = false;
};

class DemoRoadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    road_ = new Road();
    root_ = new fs::path(fs::temp_directory_path() / ("demo-road-" + std::to_string(::getpid())));
    runRoad(*road_);
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*root_, ignored);
    delete root_;
    delete road_;
  }

  void SetUp() override { ASSERT_TRUE(road_->setupError.empty()) << road_->setupError; }

  static void runRoad(Road& road) {
    makeRunFolders(*root_);

    XvfbServer xvfb;
    if (!xvfb.start(road.setupError))
      return;
    auto authority = makeTestAuthority();
    if (!authority) {
      road.setupError = "openssl could not make the test authority";
      return;
    }

    auto& secrets = road.secrets;
    secrets = freshSecrets();
    secrets["proxyPassword"] = "pw-" + randomHex(9);

    PeerProcess peer;
    PeerProcess::Options options;
    options.tlsDir = *authority;
    options.extraArguments = {"--key-pieces",         secrets["keyPiece1"] + "," + secrets["keyPiece2"],
                              "--technician-code",    secrets["code"],
                              "--technician-click",   std::to_string(kClickX) + "," + std::to_string(kClickY),
                              "--technician-step-ms", "20000",
                              "--proxy-password",     secrets["proxyPassword"],
                              "--technician-socket",  kSessionOverTls ? "tls" : "plain"};
    if (!peer.start(options)) {
      road.setupError = "the Node peer did not start";
      return;
    }
    const Json service = controlGet(peer, "/technician/secrets");
    for (const char* name : {"discoveryHostToken", "streamHostToken", "reconnectToken"})
      secrets[name] = service.value(name, "");

    ChildProcess window;
    if (!window.start({ORVANTA_DEMO_CLICK_WINDOW, std::to_string(kWindowX), std::to_string(kWindowY),
                       std::to_string(kWindowWidth), std::to_string(kWindowHeight)}) ||
        window.readLine(20s) != std::optional<std::string>("ready")) {
      road.setupError = "the click window did not show";
      return;
    }

    prepareClientEnvironment(*root_, peer, secrets, *authority);

    ChildProcess client;
    if (!client.start(
            {ORVANTA_DEMO_CLIENT, "code=" + secrets["code"], "confirmconsent=false", "unattended=true",
             "hideUI=true", "fileLogsLevel=debug", "consoleLogsLevel=off",
             // Everything goes through the peer's Basic proxy, which challenges until these credentials come.
             "proxy_url=http://127.0.0.1:" + std::to_string(peer.proxyPort()), "proxy_username=proxyuser",
             "proxy_password=" + secrets["proxyPassword"]},
            /*withInput=*/true)) {
      road.setupError = "the client did not start";
      return;
    }
    const pid_t clientPid = client.pid();

    // The customer answers the greeting through the demo build's chat input once a chat pane shows it, as a
    // person reads before answering (the technician's word that it greeted came, on a loaded machine, seconds
    // before the client made the window with the pane, and the road ended before the pane was read); the road
    // ends with the technician's end of the meeting.
    bool typed = false;
    const auto started = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < started + 200s) {
      road.report = controlGet(peer, "/technician/report");
      // A client that has not joined after a minute will not: the rest of the road cannot come.
      if (road.report["join"].is_null() && std::chrono::steady_clock::now() > started + 60s)
        break;
      const std::string greeting = "chat pane: technician: " + road.report["chat"].value("technician", "");
      if (!typed && road.report.value("greeted", false) &&
          std::find(road.clientOutput.begin(), road.clientOutput.end(), greeting) !=
              road.clientOutput.end()) {
        typed = client.writeLine(kChatLine);
      }
      if (road.report.value("done", false))
        break;
      if ((road.clientExit = client.waitExit(0s)))
        break;
      // Waits for the client's next line, at most a second.
      if (auto line = client.readLine(1s))
        road.clientOutput.push_back(*line);
    }
    if (!road.clientExit)
      road.clientExit = client.waitExit(30s);
    while (auto line = client.readLine(1s))
      road.clientOutput.push_back(*line);
    if (!road.clientExit) {
      road.endedByTest = true;
      client.stop();
    }
    road.report = controlGet(peer, "/technician/report");
    road.proxyStats = getJson("http://127.0.0.1:" + std::to_string(peer.proxyPort()) + "/stats");
    while (auto line = window.readLine(1s))
      road.windowLines.push_back(*line);
    window.stop();
    peer.stop();
    xvfb.stop();

    collectLogs(*root_, clientPid, road.clientLog, road.logFiles);
    if (road.clientLog.empty())
      road.setupError = "the client left no log file";
  }

  static Road* road_;
  static fs::path* root_;
};

Road* DemoRoadTest::road_ = nullptr;
fs::path* DemoRoadTest::root_ = nullptr;

TEST_F(DemoRoadTest, TheClientAndSessionLoopsGoFromTheCodeToTheEndInOrder) {
  const auto client = statesOf(road_->clientLog, "Client Controller");
  const auto session = statesOf(road_->clientLog, "Session Controller");
  EXPECT_TRUE(inOrder(client, {"discovering", "connected", "Closed"})) << joined(client);
  EXPECT_TRUE(inOrder(session, {"initiating", "joinedMeeting", "started", "stopping", "disconnected"}))
      << joined(session);
  ASSERT_FALSE(session.empty());
  EXPECT_EQ(session.back(), "disconnected");
  ASSERT_FALSE(client.empty());
  EXPECT_EQ(client.back(), "Closed");
  // The client closed by itself after the meeting, with status 0.
  EXPECT_FALSE(road_->endedByTest);
  EXPECT_EQ(road_->clientExit, std::optional<int>(0));
}

TEST_F(DemoRoadTest, TheJoinCarriesTheHostTokenAndTheRestCallsWentOverTls) {
  const auto& join = road_->report["join"];
  ASSERT_TRUE(join.is_object()) << road_->report.dump();
  // The discovery's host token, and as reconnect token the one the stream start handed out.
  EXPECT_EQ(join.value("host_auth_token", ""), road_->secrets["discoveryHostToken"]);
  EXPECT_EQ(join.value("reconnect_token", ""), road_->secrets["streamHostToken"]);
  EXPECT_EQ(join.value("host", false), true);
  EXPECT_TRUE(join["meeting_start_time"].is_number_integer()) << join.dump();
  // Discovery and start stream both reached the service over TLS.
  std::vector<std::string> routes;
  for (const auto& request : road_->report["requests"]) {
    const auto route = request.value("route", "");
    routes.push_back(route);
    EXPECT_EQ(request.value("tls", false), route == "support/connectsecure" || kSessionOverTls) << route;
  }
  EXPECT_TRUE(inOrder(routes, {"support/connectsecure", "startSupportStream"})) << joined(routes);
}

TEST_F(DemoRoadTest, TheClientAnsweredTheProxysChallengeWithTheCommandLineCredentials) {
  // The proxy lets a tunnel through only with the right credentials: the session could not run without them.
  EXPECT_GT(road_->proxyStats.value("challenges", 0), 0) << road_->proxyStats.dump();
  EXPECT_GT(road_->proxyStats.value("tunnels", 0), 0) << road_->proxyStats.dump();
}

TEST_F(DemoRoadTest, ChatTravelsBothWays) {
  // The technician's greeting and answer are in the chat pane as the technician's, the typed line reached the
  // technician and is in the pane as the user's.
  const auto& chat = road_->report["chat"];
  const auto shown = [](const std::string& line) {
    return std::find(road_->clientOutput.begin(), road_->clientOutput.end(), line) !=
           road_->clientOutput.end();
  };
  // What the client logged about its chat and windows, shown when a pane line is missing.
  const auto chatLog = [] {
    std::string text;
    for (const auto& line : road_->clientLog)
      if (line.component.find("hat") != std::string::npos ||
          line.component.find("indow") != std::string::npos || line.level.find("rror") != std::string::npos ||
          line.level.find("arn") != std::string::npos)
        text += "\n  [" + line.component + "] [" + line.level + "] " + line.message.substr(0, 300);
    return text;
  };
  const std::string greeting = "chat pane: technician: " + chat.value("technician", "");
  EXPECT_TRUE(shown(greeting)) << joined(road_->clientOutput) << "\nthe client's chat log:" << chatLog();
  EXPECT_EQ(chat.value("client", Json()).dump(), Json(kChatLine).dump());
  EXPECT_TRUE(chat.value("answered", false));
  EXPECT_TRUE(shown("chat pane: you: " + std::string(kChatLine))) << joined(road_->clientOutput);
  EXPECT_TRUE(shown("chat pane: technician: " + chat.value("reply", ""))) << joined(road_->clientOutput);
  for (const auto& line : road_->clientLog)
    EXPECT_EQ(line.message.find("Invalid chat structure format"), std::string::npos) << line.message;
}

// Every text the client looked up on the road has a translation: a missing one shows as "NT-[key]-".
TEST_F(DemoRoadTest, EveryTextTheRoadShowedHasATranslation) {
  for (const auto& line : road_->clientLog)
    EXPECT_EQ(line.message.find("No translation for key"), std::string::npos) << line.message;
}

TEST_F(DemoRoadTest, TheTechnicianReceivesJpegTiles) {
  const auto& tiles = road_->report["tiles"];
  ASSERT_GT(tiles.value("frames", 0), 0) << road_->report.dump();
  static const std::regex key(R"(t\d+x\d+)");
  ASSERT_FALSE(tiles["keys"].empty());
  for (const auto& name : tiles["keys"])
    EXPECT_TRUE(std::regex_match(name.get<std::string>(), key)) << name;
  EXPECT_GT(tiles.value("jpeg", 0), 0);
  EXPECT_EQ(tiles.value("notJpeg", -1), 0) << "every tile starts with a JPEG header";
}

TEST_F(DemoRoadTest, TheTechniciansClickLandsOnTheTestWindow) {
  const auto& grant = road_->report["grant"];
  const std::string at = " at " + std::to_string(kClickX) + "," + std::to_string(kClickY);
  const std::vector<std::string> clicked = {"button 1 down" + at, "button 1 up" + at};
  ASSERT_TRUE(grant.is_object()) << "remote control was never granted: " << road_->report.dump();
  EXPECT_EQ(grant.value("operation", ""), "remote-control");
  EXPECT_EQ(road_->windowLines, clicked);
}

TEST_F(DemoRoadTest, TheLogFilesHoldNoneOfTheRunsSecrets) {
  ASSERT_FALSE(road_->logFiles.empty());
  for (const auto& file : road_->logFiles) {
    const std::string text = readTextFile(file);
    for (const auto& [name, value] : road_->secrets) {
      ASSERT_GE(value.size(), 6u) << name;
      EXPECT_EQ(text.find(value), std::string::npos) << name << " in " << file;
    }
  }
}

// The service goes away in the middle of a session and is back five seconds later: the client must not end
// the session but reconnect, rejoin with its reconnect token and go on in the same session, which the
// restarted service knows only by what its first life kept (the technician's state file).
class ServiceRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("demo-restart-" + std::to_string(::getpid()));
    makeRunFolders(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  Json waitForReport(PeerProcess& peer,
                     ChildProcess& client,
                     std::chrono::seconds limit,
                     const std::function<bool(const Json&)>& done) {
    return demo::waitForReport(peer, client, clientExit_, limit, done);
  }

  fs::path root_;
  std::optional<int> clientExit_;
};

TEST_F(ServiceRestartTest, TheSessionSurvivesTheServiceBeingKilledAndStartedAgain) {
  XvfbServer xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  const auto authority = makeTestAuthority();
  ASSERT_TRUE(authority) << "openssl could not make the test authority";
  auto secrets = freshSecrets();

  PeerProcess peer;
  auto options = technicianPeerOptions(secrets, *authority, "restart", 30000,
                                       {"--technician-state", (root_ / "technician-state.json").string()});
  ASSERT_TRUE(peer.start(options)) << "the Node peer did not start";
  const Json firstLife = controlGet(peer, "/technician/secrets");
  for (const char* name : {"discoveryHostToken", "streamHostToken", "reconnectToken"})
    secrets[name] = firstLife.value(name, "");
  prepareClientEnvironment(root_, peer, secrets, *authority);

  ChildProcess client;
  ASSERT_TRUE(client.start({ORVANTA_DEMO_CLIENT, "code=" + secrets["code"], "confirmconsent=false",
                            "unattended=true", "hideUI=true", "fileLogsLevel=debug", "consoleLogsLevel=off"},
                           /*withInput=*/true));
  const pid_t clientPid = client.pid();

  // The session runs: joined, and the technician sees the screen.
  Json report =
      waitForReport(peer, client, 90s, [](const Json& r) { return hasStep(r, "holding the session"); });
  ASSERT_TRUE(hasStep(report, "holding the session")) << report.dump();

  // The service dies without a word and comes back on the same addresses five seconds later.
  options.port = peer.port();
  options.tlsPort = peer.tlsPort();
  peer.kill();
  std::this_thread::sleep_for(5s);
  ASSERT_FALSE(client.waitExit(0s)) << "the client ended while the service was away";
  ASSERT_TRUE(peer.start(options)) << "the Node peer did not start again on its ports";

  bool typed = false;
  report = waitForReport(peer, client, 90s, [&](const Json& r) {
    if (!typed && r.value("greeted", false))
      typed = client.writeLine("Still here.");
    return r.value("done", false);
  });
  if (!clientExit_)
    clientExit_ = client.waitExit(30s);
  if (!clientExit_)
    client.stop();
  peer.stop();
  xvfb.stop();

  std::vector<LogLine> clientLog;
  std::vector<fs::path> logFiles;
  collectLogs(root_, clientPid, clientLog, logFiles);
  const auto session = statesOf(clientLog, "Session Controller");

  // The restarted service took the client back by the reconnect token its first life had handed out, in the
  // same session's namespace, and the session went on there: chat both ways and the screen again.
  EXPECT_EQ(report.value("life", 0), 2) << report.dump();
  EXPECT_TRUE(hasStep(report, "rejoin")) << report.dump();
  ASSERT_FALSE(report["joins"].empty()) << report.dump();
  EXPECT_EQ(report["joins"][0].value("reconnect_token", ""), secrets["reconnectToken"]);
  EXPECT_TRUE(hasStep(report, "chat from the client")) << report.dump();
  EXPECT_EQ(report["chat"].value("client", Json()).dump(), Json("Still here.").dump());
  EXPECT_TRUE(hasStep(report, "tiles received again")) << report.dump();
  EXPECT_TRUE(report.value("done", false)) << report.dump();

  // The session ended once, when the technician ended it, and the client closed by itself.
  EXPECT_EQ(std::count(session.begin(), session.end(), "stopping"), 1) << joined(session);
  EXPECT_TRUE(inOrder(session, {"joinedMeeting", "started", "stopping", "disconnected"})) << joined(session);
  EXPECT_EQ(clientExit_, std::optional<int>(0));
  for (const auto& file : logFiles) {
    const std::string text = readTextFile(file);
    for (const char* name : {"reconnectToken", "discoveryHostToken", "streamHostToken", "code"})
      EXPECT_EQ(text.find(secrets[name]), std::string::npos) << name << " in " << file;
  }
}

}  // namespace
}  // namespace orvanta::test
