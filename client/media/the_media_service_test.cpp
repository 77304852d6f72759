#include "client/media/the_media_service.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/media/media_bridge_test_fixture.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using test::LogCapture;
using test::MediaBridgeFixture;
using Calls = std::vector<std::string>;

bool hasEntry(const LogCapture& log, std::string_view text) {
  return log.waitFor(TheMediaService::kComponent, text, std::chrono::seconds(2));
}

TEST(TheMediaServiceTest, FreshStartResolvesTheProxyThenCreatesAndStartsTheTrack) {
  MediaBridgeFixture f;
  LogCapture log;
  f.curtainWindows = {0x500001};
  f.bridge->excludeWindow(0x600002);  // registered before the start
  f.bridge->start();
  EXPECT_EQ(f.bridge->streamState(), StreamState::active);
  EXPECT_EQ(f.proxy->applyResults(), std::vector<bool>{false});
  EXPECT_EQ(f.framework->calls(), (Calls{"createService", "createScreenTrack 0", "switchScreen 7 1440 900 15",
                                         "setStreamingMode 0", "excludeWindow " + std::to_string(0x500001),
                                         "excludeWindow " + std::to_string(0x600002), "start"}));
  auto configuration = f.framework->configurations().at(0);
  EXPECT_EQ(configuration.channelType(), 1);
  EXPECT_EQ(configuration.rtcConnectionTimeoutSec(), 30);
  EXPECT_EQ(configuration.loggingSeverity(), 1);
  EXPECT_EQ(configuration.rtcLoggingSeverity(), 2);
  EXPECT_FALSE(configuration.proxyHost().has_value());
  EXPECT_TRUE(hasEntry(log, "Starting track: 15fps, 1440.0x900.0"));
  // A window registered while the track runs is left out at once.
  f.bridge->excludeWindow(0x700003);
  EXPECT_EQ(f.framework->calls().back(), "excludeWindow " + std::to_string(0x700003));
}

TEST(TheMediaServiceTest, StateTable) {
  struct Case {
    const char* name;
    std::function<void(MediaBridgeFixture&)> before;
    std::function<void(MediaBridgeFixture&)> act;
    StreamState state;
    Calls calls;  // framework calls of `act`
    int services;
  };
  const std::vector<Case> cases = {
      {"start while active with a service only logs",
       [](auto& f) { f.startStream(); },
       [](auto& f) { f.bridge->start(); },
       StreamState::active,
       {},
       1},
      {"paused resumes with the same objects",
       [](auto& f) {
         f.startStream();
         f.bridge->pause();
         f.framework->clearCalls();
       },
       [](auto& f) { f.bridge->start(); },
       StreamState::active,
       {"switchScreen 7 1440 900 15", "setStreamingMode 0", "start"},
       1},
      {"no proxy manager: active, nothing created",
       [](auto& f) { f.bridge->setProxySource(nullptr); },
       [](auto& f) { f.bridge->start(); },
       StreamState::active,
       {},
       0},
      {"creation pending: a second start begins afresh",
       [](auto& f) { f.proxy->deferResolution(true); },
       [](auto& f) {
         f.bridge->start();
         f.bridge->start();
         f.proxy->deferResolution(false);
         f.proxy->completeAll();
       },
       StreamState::active,
       {"createService", "createScreenTrack 0", "switchScreen 7 1440 900 15", "setStreamingMode 0", "start",
        "createService", "createScreenTrack 0", "switchScreen 7 1440 900 15", "setStreamingMode 0", "start"},
       2},
      {"stopped with objects is impossible: stop drops both",
       [](auto& f) { f.startStream(); },
       [](auto& f) { f.bridge->stop(); },
       StreamState::stopped,
       {"pause"},
       1},
      {"pause from any state", [](auto&) {}, [](auto& f) { f.bridge->pause(); }, StreamState::paused, {}, 0},
      {"pause with a track",
       [](auto& f) { f.startStream(); },
       [](auto& f) { f.bridge->pause(); },
       StreamState::paused,
       {"pause"},
       1},
  };
  for (const auto& c : cases) {
    MediaBridgeFixture f;
    c.before(f);
    f.framework->clearCalls();
    c.act(f);
    EXPECT_EQ(f.bridge->streamState(), c.state) << c.name;
    EXPECT_EQ(f.framework->calls(), c.calls) << c.name;
    EXPECT_EQ(f.framework->servicesCreated(), c.services) << c.name;
  }
}

TEST(TheMediaServiceTest, FailedCreationStaysActiveAndTheNextStartCreatesAgain) {
  struct Case {
    const char* name;
    bool refuseService;
    std::string text;
    bool serviceKept;
  };
  for (const auto& c : std::vector<Case>{{"service", true, "Failed to create RUVivurAdoriri", false},
                                         {"track", false, "Failed to create OVScreenTrack", true}}) {
    MediaBridgeFixture f;
    LogCapture log;
    f.framework->refuseService(c.refuseService);
    f.framework->refuseTrack(!c.refuseService);
    f.bridge->start();
    EXPECT_EQ(f.bridge->streamState(), StreamState::active) << c.name;
    ASSERT_EQ(f.delegate->failures().size(), 1u) << c.name;
    EXPECT_EQ(f.delegate->failures()[0], (MediaServiceFailure{MediaServiceFailure::Kind::internal, c.text}));
    EXPECT_TRUE(log.waitFor(TheMediaService::kComponent,
                            c.refuseService ? "Failed to create RUVivurAdoriri instance" : c.text))
        << c.name;
    // The service made before the track failed stays: signalling reaches it.
    EXPECT_EQ(f.bridge->handleChannelMessage("{}"), c.serviceKept) << c.name;
    f.framework->refuseService(false);
    f.framework->refuseTrack(false);
    f.bridge->start();
    // Without a service the next start creates again; a kept service counts as a running stream until the
    // transport loop stops it after the reported failure.
    EXPECT_EQ(f.framework->servicesCreated(), 1) << c.name;
    EXPECT_EQ(f.framework->tracksCreated(), c.serviceKept ? 0 : 1) << c.name;
    EXPECT_EQ(f.bridge->streamState(), StreamState::active);
    if (c.serviceKept) {
      f.bridge->stop();
      f.bridge->start();
      EXPECT_EQ(f.framework->tracksCreated(), 1) << c.name;
    }
  }
}

TEST(TheMediaServiceTest, EveryStopPublishesStopOnJanusAndHandsTheAcknowledgementOn) {
  for (bool running : {false, true}) {
    MediaBridgeFixture f;
    if (running)
      f.startStream();
    f.channels->setAckData(nlohmann::json::array({"ok"}));
    std::optional<nlohmann::json> received;
    bool called = false;
    f.bridge->stop([&](std::optional<nlohmann::json> data) {
      called = true;
      received = std::move(data);
    });
    auto publications = f.channels->publications();
    ASSERT_EQ(publications.size(), 1u);
    EXPECT_EQ(publications[0].channel, "janus");
    EXPECT_EQ(publications[0].key, std::optional<std::string>("stop"));
    EXPECT_EQ(publications[0].value, nlohmann::json(""));
    EXPECT_EQ(publications[0].source, "test");
    EXPECT_TRUE(called);
    EXPECT_EQ(received, std::optional<nlohmann::json>(nlohmann::json::array({"ok"})));
    EXPECT_EQ(f.bridge->streamState(), StreamState::stopped);
    EXPECT_FALSE(f.bridge->handleChannelMessage("{}"));
  }
}

TEST(TheMediaServiceTest, DisposeStopsOnlyARunningStream) {
  {
    MediaBridgeFixture f;
    f.bridge->dispose();
    EXPECT_TRUE(f.channels->publications().empty());
  }
  {
    MediaBridgeFixture f;
    f.startStream();
    f.bridge->pause();
    f.bridge->dispose();
    EXPECT_EQ(f.channels->publications().size(), 1u);
    EXPECT_EQ(f.bridge->streamState(), StreamState::stopped);
    // The pause hook is gone: a user pause after dispose reaches nobody.
    f.bridge->onFailure(2, "paused");
    f.mainQueue->runPending();
    EXPECT_EQ(f.pauseSessions.load(), 0);
  }
}

TEST(TheMediaServiceTest, StreamingModeChanges) {
  struct Case {
    const char* name;
    bool withService;
    std::optional<bool> sessionPaused;
    MediaStreamingMode mode;
    Calls calls;
    int services;
  };
  const std::vector<Case> cases = {
      {"same mode only logs", false, false, MediaStreamingMode::webrtc, {}, 0},
      {"tiles without a service while paused stores only", false, true, MediaStreamingMode::tiles, {}, 0},
      {"tiles without a service restarts",
       false,
       false,
       MediaStreamingMode::tiles,
       {"createService", "createScreenTrack 0", "switchScreen 7 1440 900 15", "setStreamingMode 1", "start"},
       1},
      {"tiles without a session model restarts",
       false,
       std::nullopt,
       MediaStreamingMode::tiles,
       {"createService", "createScreenTrack 0", "switchScreen 7 1440 900 15", "setStreamingMode 1", "start"},
       1},
      {"tiles with a service goes to the track",
       true,
       false,
       MediaStreamingMode::tiles,
       {"setStreamingMode 1"},
       1},
  };
  for (const auto& c : cases) {
    MediaBridgeFixture f;
    f.paused = c.sessionPaused;
    if (c.withService)
      f.startStream();
    f.bridge->setStreamingMode(c.mode);
    EXPECT_EQ(f.bridge->streamingMode(), c.mode) << c.name;
    EXPECT_EQ(f.framework->calls(), c.calls) << c.name;
    EXPECT_EQ(f.framework->servicesCreated(), c.services) << c.name;
  }
  // Back to WebRTC never restarts.
  MediaBridgeFixture f;
  f.paused = true;
  f.bridge->setStreamingMode(MediaStreamingMode::tiles);
  f.paused = false;
  f.bridge->setStreamingMode(MediaStreamingMode::webrtc);
  EXPECT_EQ(f.framework->servicesCreated(), 0);
}

TEST(TheMediaServiceTest, FrameRateTakesTheToggleOnlyWhileItIs15) {
  struct Case {
    const char* name;
    std::optional<int> setBefore;
    std::optional<int64_t> toggle;
    std::string switchCall;
  };
  const std::vector<Case> cases = {
      {"no toggle keeps 15", std::nullopt, std::nullopt, "switchScreen 7 1440 900 15"},
      {"toggle replaces 15", std::nullopt, 30, "switchScreen 7 1440 900 30"},
      {"a rate set by the channel is kept", 20, 30, "switchScreen 7 1440 900 20"},
  };
  for (const auto& c : cases) {
    MediaBridgeFixture f;
    f.maxFps = c.toggle;
    if (c.setBefore)
      f.bridge->setFrameRate(*c.setBefore);
    f.bridge->start();
    EXPECT_EQ(f.framework->calls().at(2), c.switchCall) << c.name;
  }
}

TEST(TheMediaServiceTest, SwitchScreenAndOutputFormatUseTheCurrentScreenAndNeedATrack) {
  MediaBridgeFixture f;
  f.bridge->switchScreen(9);
  f.bridge->applyOutputFormat();
  f.bridge->setOutputFormat(800.9, 600.2);
  EXPECT_TRUE(f.framework->calls().empty());
  f.startStream();
  f.bridge->switchScreen(9);  // sized from the model's display, whichever id is given
  f.bridge->setFrameRate(24);
  f.bridge->applyOutputFormat();
  f.bridge->setOutputFormat(800.9, 600.2);
  EXPECT_EQ(f.framework->calls(), (Calls{"switchScreen 9 1440 900 15", "setOutputFormat 1440 900 24",
                                         "setOutputFormat 800 600 24"}));
}

TEST(TheMediaServiceTest, ProxyCredentialsComeFromTheCommandLineElseTheKeychainAndThePasswordIsNeverLogged) {
  struct Case {
    const char* name;
    std::optional<MediaProxyCredentials> commandLine;
    std::optional<MediaProxyCredentials> keychain;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"command line first", MediaProxyCredentials{"cli", "clipw"}, MediaProxyCredentials{"kc", "kcpw"},
       "cli", "clipw", "Use proxy: cli@proxy.local:3128"},
      {"keychain next", std::nullopt, MediaProxyCredentials{"kc", "kcpw"}, "kc", "kcpw",
       "Use proxy: kc@proxy.local:3128"},
      {"none", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       "Use proxy: no username@proxy.local:3128"},
  };
  for (const auto& c : cases) {
    MediaBridgeFixture f(false, c.commandLine);
    LogCapture log;
    f.proxy->setProxy(MediaProxy{"proxy.local", 3128});
    f.proxy->setKeychain(c.keychain);
    f.bridge->start();
    auto configuration = f.framework->configurations().at(0);
    EXPECT_EQ(configuration.proxyHost(), std::optional<std::string>("proxy.local")) << c.name;
    EXPECT_EQ(configuration.proxyPort(), std::optional<std::string>("3128")) << c.name;
    EXPECT_EQ(configuration.proxyUsername(), c.user) << c.name;
    EXPECT_EQ(configuration.proxyPassword(), c.password) << c.name;
    EXPECT_EQ(configuration.proxyUserAgent(), std::optional<std::string>("mac/orvanta")) << c.name;
    EXPECT_TRUE(log.waitFor(TheMediaService::kComponent, c.line)) << c.name;
    for (const auto& entry : log.entries()) {
      EXPECT_EQ(entry.message.find("pw"), std::string::npos) << entry.message;
    }
  }
}

TEST(TheMediaServiceTest, RestartWakesARecentlyWokenDisplayAndStartsOneSecondLater) {
  MediaBridgeFixture f;
  f.sleep->setWokeRecently(true);
  f.bridge->restart();
  EXPECT_EQ(f.sleep->askedWithin(), std::vector<double>{2.0});
  EXPECT_EQ(f.sleep->wakes(), 1);
  EXPECT_EQ(f.bridge->streamState(), StreamState::stopped);
  f.scheduler->advance(std::chrono::milliseconds(999));
  EXPECT_EQ(f.framework->servicesCreated(), 0);
  f.scheduler->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(f.framework->servicesCreated(), 1);
  // Not woken: at once.
  MediaBridgeFixture g;
  g.bridge->restart();
  EXPECT_EQ(g.framework->servicesCreated(), 1);
  EXPECT_EQ(g.sleep->wakes(), 0);
  // A bridge gone before the delay ends starts nothing.
  MediaBridgeFixture h;
  h.sleep->setWokeRecently(true);
  h.bridge->restart();
  h.bridge.reset();
  h.scheduler->advance(std::chrono::seconds(2));
  EXPECT_EQ(h.framework->servicesCreated(), 0);
}

TEST(TheMediaServiceTest, ConnectionStatesHopToTheMainQueue) {
  struct Case {
    int raw;
    std::string text;
    MediaConnectionState reported;
  };
  const std::vector<Case> cases = {{0, "new", MediaConnectionState::newState},
                                   {2, "connected", MediaConnectionState::connected},
                                   {6, "timedOut", MediaConnectionState::timedOut},
                                   {7, "unknown(7)", MediaConnectionState::newState},
                                   {-1, "unknown(-1)", MediaConnectionState::newState}};
  MediaBridgeFixture f;
  LogCapture log;
  for (const auto& c : cases)
    f.bridge->onRtcStateChanged(c.raw);
  EXPECT_TRUE(f.delegate->states().empty());
  f.mainQueue->runPending();
  std::vector<MediaConnectionState> expected;
  for (const auto& c : cases) {
    expected.push_back(c.reported);
    EXPECT_TRUE(hasEntry(log, "RTC state changed: " + c.text));
  }
  EXPECT_EQ(f.delegate->states(), expected);
}

TEST(TheMediaServiceTest, FailureTypes) {
  struct Case {
    const char* name;
    int type;
    bool permitted;
    bool terminates;
    size_t failures;         // reported to the delegate
    StreamState state;       // after the main queue ran
    std::string staticText;  // rendered, empty: none
    int pauseSessions;
    int permissionRequests;
    int terminations;
  };
  const std::vector<Case> cases = {
      {"internal", 0, true, false, 1, StreamState::active, "", 0, 0, 0},
      {"capture, permitted", 1, true, false, 0, StreamState::paused, TheMediaService::kCaptureIssueText, 0, 0,
       0},
      {"capture 3, permitted", 3, true, false, 0, StreamState::paused, TheMediaService::kCaptureIssueText, 0,
       0, 0},
      {"capture, login-window run", 1, true, true, 0, StreamState::paused, TheMediaService::kCaptureIssueText,
       0, 0, 1},
      {"capture, no permission", 1, false, false, 0, StreamState::active, TheMediaService::kPermissionText, 0,
       2, 0},
      {"capture 3, no permission", 3, false, false, 0, StreamState::active, TheMediaService::kPermissionText,
       0, 2, 0},
      {"user paused", 2, true, false, 0, StreamState::active, "", 1, 0, 0},
      {"user paused 4", 4, true, false, 0, StreamState::active, "", 1, 0, 0},
      {"other", 5, true, false, 0, StreamState::active, "", 0, 0, 0},
      {"negative", -3, true, false, 0, StreamState::active, "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    MediaBridgeFixture f(c.terminates);
    LogCapture log;
    f.permitted = c.permitted;
    f.startStream();
    f.bridge->onFailure(c.type, "boom");
    f.mainQueue->runPending();  // the failure, then the static text it queued
    f.mainQueue->runPending();
    EXPECT_TRUE(hasEntry(log, "Media failure (" + std::to_string(c.type) + "): boom")) << c.name;
    EXPECT_EQ(f.delegate->failures().size(), c.failures) << c.name;
    if (c.failures == 1) {
      EXPECT_EQ(f.delegate->failures()[0],
                (MediaServiceFailure{MediaServiceFailure::Kind::internal, "boom"}));
    }
    EXPECT_EQ(f.bridge->streamState(), c.state) << c.name;
    auto texts = f.renderer->texts();
    if (c.staticText.empty()) {
      EXPECT_TRUE(texts.empty()) << c.name;
    } else {
      EXPECT_EQ(texts, std::vector<std::string>{c.staticText}) << c.name;
    }
    EXPECT_EQ(f.pauseSessions.load(), c.pauseSessions) << c.name;
    EXPECT_EQ(f.permissionRequests.load(), c.permissionRequests) << c.name;
    EXPECT_EQ(f.terminations.load(), c.terminations) << c.name;
    EXPECT_TRUE(f.channels->publications().empty()) << c.name;
  }
}

TEST(TheMediaServiceTest, CaptureIssueRecoveryPublishesTheStreamStateThenRestartsUnlessTheSessionIsPaused) {
  for (bool sessionPaused : {false, true}) {
    MediaBridgeFixture f;
    f.startStream();
    f.channels->setHoldAcks(true);
    f.bridge->onFailure(1, "lost");
    f.mainQueue->runPending();
    f.paused = sessionPaused;
    f.mainQueue->advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(f.channels->publications().empty());
    f.mainQueue->advance(std::chrono::milliseconds(1));
    if (sessionPaused) {
      EXPECT_TRUE(f.channels->publications().empty());
      continue;
    }
    auto publications = f.channels->publications();
    ASSERT_EQ(publications.size(), 1u);
    EXPECT_EQ(publications[0].channel, "state");
    EXPECT_FALSE(publications[0].key.has_value());
    EXPECT_EQ(publications[0].value,
              (nlohmann::json{{"room", "open"}, {"stream", "broadcasting"}, {"broadcast", "live"}}));
    EXPECT_EQ(publications[0].source, "test");
    EXPECT_EQ(f.bridge->streamState(), StreamState::paused);
    f.framework->clearCalls();
    f.channels->acknowledgeAll();  // the restart resumes the paused track
    EXPECT_EQ(f.bridge->streamState(), StreamState::active);
    EXPECT_EQ(f.framework->calls(), (Calls{"switchScreen 7 1440 900 15", "setStreamingMode 0", "start"}));
  }
}

// On a Wayland session the X server's root window reads black: a started capture would stream black as if it
// were the screen. No start of the track, fresh or resumed, captures there; each tells the technician in the
// transcript and through the static picture instead, and nothing claims the stream is broadcasting.
TEST(TheMediaServiceTest, AnUnreachableDesktopStartsNoCaptureAndTellsTheTechnician) {
  MediaBridgeFixture f;
  LogCapture log;
  f.reachable = false;
  f.bridge->start();
  EXPECT_EQ(f.framework->calls(), (Calls{"createService", "createScreenTrack 0", "switchScreen 7 1440 900 15",
                                         "setStreamingMode 0"}));
  EXPECT_EQ(f.bridge->streamState(), StreamState::active);
  EXPECT_EQ(f.channels->transcript(), std::vector<std::string>{TheMediaService::kWaylandTranscript});
  f.mainQueue->runPending();
  EXPECT_EQ(f.renderer->texts(), std::vector<std::string>{TheMediaService::kWaylandText});
  f.advance(std::chrono::milliseconds(10));
  EXPECT_GE(f.framework->frameCount(), 1u) << "the picture does not reach the technician";
  EXPECT_TRUE(log.waitForContaining(TheMediaService::kComponent, "its screen cannot be captured"));

  // The user's pause and resume: the resumed track still captures nothing.
  f.bridge->pause();
  f.framework->clearCalls();
  f.bridge->start();
  const auto calls = f.framework->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), 0) << testing::PrintToString(calls);
  EXPECT_EQ(f.channels->transcript().size(), 2u);
  for (const auto& publication : f.channels->publications())
    EXPECT_NE(publication.channel, "state") << publication.value.dump();
}

TEST(TheMediaServiceTest, TilesSignallingAndLogLinesFromTheFramework) {
  MediaBridgeFixture f;
  platform::TileBox box{256, 0, 256, 256, 1, 0, {0xff, 0xd8}};
  // Without a track the frame is 0 x 0.
  EXPECT_TRUE(f.bridge->sendTiles({box}));
  f.startStream();
  f.framework->setFrameSize(1920, 1080);
  EXPECT_TRUE(f.bridge->sendTiles({box, box}));
  auto batches = f.channels->tiles();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].width, 0);
  EXPECT_EQ(batches[0].height, 0);
  EXPECT_EQ(batches[1].width, 1920);
  EXPECT_EQ(batches[1].height, 1080);
  ASSERT_EQ(batches[1].tiles.size(), 2u);
  EXPECT_EQ(batches[1].tiles[0], (MediaTile{256, 0, 256, 256, 1, 0, {0xff, 0xd8}}));
  // A batch the connection did not take is reported to the framework, which then sends every tile.
  f.channels->setRefuseTiles(true);
  EXPECT_FALSE(f.bridge->sendTiles({box}));

  LogCapture log;
  EXPECT_TRUE(f.bridge->sendChannelMessage("message", R"({"type":"offer","token":"s3cr3t"})"));
  EXPECT_EQ(f.channels->signalling(), Calls{R"(message {"type":"offer","token":"s3cr3t"})"});
  for (int severity : {0, 1, 2, 3, 4, -1})
    f.bridge->onLogMessage(severity, "framework line " + std::to_string(severity));
  for (int severity : {0, 1, 2, 3})
    EXPECT_TRUE(hasEntry(log, "framework line " + std::to_string(severity)));
  Logging::shared().logger().info(TheMediaService::kComponent, "marker");
  ASSERT_TRUE(hasEntry(log, "marker"));
  std::map<std::string, LoggerVerbosity> levels;
  for (const auto& entry : log.entries()) {
    levels[entry.message] = entry.verbosity;
    EXPECT_EQ(entry.message.find("s3cr3t"), std::string::npos);
    EXPECT_NE(entry.message, "framework line 4");
    EXPECT_NE(entry.message, "framework line -1");
  }
  EXPECT_EQ(levels["framework line 0"], LoggerVerbosity::debug);
  EXPECT_EQ(levels["framework line 1"], LoggerVerbosity::info);
  EXPECT_EQ(levels["framework line 2"], LoggerVerbosity::warning);
  EXPECT_EQ(levels["framework line 3"], LoggerVerbosity::error);
}

TEST(TheMediaServiceTest, InboundSignallingBeforeTheServiceIsRefusedWithAWarning) {
  MediaBridgeFixture f;
  LogCapture log;
  EXPECT_FALSE(f.bridge->handleChannelMessage(R"({"type":"answer"})"));
  EXPECT_TRUE(log.waitFor(TheMediaService::kComponent,
                          "handleChannelMessage called before media service was created"));
  f.startStream();
  f.framework->setAcceptMessages(true);
  EXPECT_TRUE(f.bridge->handleChannelMessage(R"({"type":"answer"})"));
  f.framework->setAcceptMessages(false);
  EXPECT_FALSE(f.bridge->handleChannelMessage(R"({"type":"answer"})"));
}

TEST(TheMediaServiceTest, VersionAndDefaultPauseHook) {
  for (const auto& [given, expected] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "?.?.?"}, {std::string(""), "?.?.?"}, {std::string("4.2.1"), "4.2.1"}}) {
    TheMediaService::Parts parts;
    parts.frameworkVersion = given;
    auto bridge = std::make_shared<TheMediaService>(std::move(parts));
    EXPECT_EQ(bridge->mediaServiceVersion(), expected);
  }
  MediaBridgeFixture f;
  f.bridge->onFailure(2, "user");
  f.mainQueue->runPending();
  EXPECT_EQ(f.pauseSessions.load(), 1);
  int replaced = 0;
  f.bridge->setOnUserPausedScreenSharing([&] { ++replaced; });
  f.bridge->onFailure(4, "user");
  f.mainQueue->runPending();
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(f.pauseSessions.load(), 1);
}

}  // namespace
}  // namespace orvanta
