// Sessions under faults, each through the real program: the demo build of the client (build/demo/Orvanta)
// under a private Xvfb, in a session with the Node peer's technician. A window that changes its colour keeps
// screen tiles coming. Each test puts one fault into a running session (or into its start) and checks that the
// client logs it clearly, does not crash, does not grow, and that the session goes on: the technician still
// receives tiles, a chat line typed by the customer reaches the technician, and the technician's end of the
// meeting closes the client with status 0.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/bus.h"
#include "recorder/protocol/kestrix_protocol.h"
#include "tests/integration/demo_client_run.h"

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace demo;

bool chatLineArrived(const Json& report, const std::string& line) {
  for (const auto& sent : report.value("chatLines", Json::array()))
    if (sent == line)
      return true;
  return false;
}

int tileFrames(const Json& report) {
  return report.value("tiles", Json::object()).value("frames", 0);
}

class SessionFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("session-faults-" + std::to_string(::getpid()));
    makeRunFolders(root_);
    std::string error;
    ASSERT_TRUE(xvfb_.start(error)) << error;
    authority_ = makeTestAuthority();
    ASSERT_TRUE(authority_) << "openssl could not make the test authority";
    secrets_ = freshSecrets();
    // Freed memory goes back at once, so that the resident size says what the client holds.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    ::setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=4").c_str(), 1);
    ASSERT_TRUE(window_.start({ORVANTA_CHANGING_WINDOW, "200", "200", "320", "240", "250"}));
    ASSERT_EQ(window_.readLine(20s), std::optional<std::string>("ready"));
  }

  void TearDown() override {
    // A client the agent launched, should the test have ended before it did.
    if (orphan_ > 0) {
      ::kill(orphan_, SIGKILL);
      ::waitpid(orphan_, nullptr, 0);
    }
    client_.stop();
    window_.stop();
    peer_.stop();
    xvfb_.stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The peer with the technician that waits for the test's steps, plus `extra` options of technician.js.
  void startPeer(const std::vector<std::string>& extra = {}) {
    ASSERT_TRUE(peer_.start(technicianPeerOptions(secrets_, *authority_, "hold", 60000, extra)))
        << "the Node peer did not start";
    const Json service = controlGet(peer_, "/technician/secrets");
    for (const char* name : {"discoveryHostToken", "streamHostToken", "reconnectToken"})
      secrets_[name] = service.value(name, "");
    // The recorder the bus starts is the one built beside the client.
    prepareClientEnvironment(root_, peer_, secrets_, *authority_, {{"RecorderExecutable", KESTRIX_BINARY}});
  }

  static std::vector<std::string> clientOptions() { return {"fileLogsLevel=debug", "consoleLogsLevel=off"}; }

  void startClient() {
    std::vector<std::string> argv = {ORVANTA_DEMO_CLIENT, "code=" + secrets_["code"], "confirmconsent=false",
                                     "unattended=true", "hideUI=true"};
    for (const auto& option : clientOptions())
      argv.push_back(option);
    ASSERT_TRUE(client_.start(argv, /*withInput=*/true));
    clientPid_ = client_.pid();
  }

  Json waitFor(std::chrono::seconds limit, const std::function<bool(const Json&)>& done) {
    return waitForReport(peer_, client_, clientExit_, limit, done);
  }

  // Until the client joined and the technician has seen the screen.
  Json waitUntilStreaming() { return waitFor(120s, sessionStreams); }

  // The session goes on after the fault: tiles keep coming, the customer's chat line reaches the technician
  // (typed through `typist`, the process whose standard input the client reads) and the technician ends the
  // meeting.
  void expectTheSessionGoesOn(ChildProcess& typist, const std::string& line) {
    const int framesBefore = tileFrames(controlGet(peer_, "/technician/report"));
    ASSERT_TRUE(technicianDo(peer_, {{"action", "chat"}, {"text", "Are you still there?"}}))
        << "the client is no longer in the session";
    ASSERT_TRUE(typist.writeLine(line));
    const Json report =
        waitFor(60s, [&](const Json& r) { return chatLineArrived(r, line) && tileFrames(r) > framesBefore; });
    EXPECT_TRUE(chatLineArrived(report, line)) << report.dump();
    EXPECT_GT(tileFrames(report), framesBefore) << "no tiles came after the fault";
    ASSERT_FALSE(clientExit_) << "the client ended with status " << *clientExit_;
    ASSERT_TRUE(technicianDo(peer_, {{"action", "end"}}));
  }

  // The client's exit status once it ended by itself (the technician ended the meeting), and its log.
  void waitForTheEnd() {
    if (!clientExit_)
      clientExit_ = client_.waitExit(60s);
    EXPECT_EQ(clientExit_, std::optional<int>(0))
        << "the client's log ends with:" << clientLogTail(root_, clientPid_);
    readClientLog();
  }

  void readClientLog() {
    std::vector<fs::path> files;
    collectLogs(root_, clientPid_, clientLog_, files);
  }

  std::vector<std::string> sessionStates() const { return statesOf(clientLog_, "Session Controller"); }

  fs::path root_;
  XvfbServer xvfb_;
  std::optional<std::string> authority_;
  std::map<std::string, std::string> secrets_;
  PeerProcess peer_;
  ChildProcess window_;
  ChildProcess client_;
  pid_t clientPid_ = -1;
  pid_t orphan_ = -1;
  std::optional<int> clientExit_;
  std::vector<LogLine> clientLog_;
};

// Frames that are no Socket.IO and channel items of the wrong shape, in bursts on the session's namespace:
// each is logged and dropped, the session goes on, and the resident memory after many bursts is that after
// the first few.
TEST_F(SessionFaultTest, GarbageOnTheSessionSocketIsLoggedDroppedAndLeavesNoGrowth) {
  startPeer();
  startClient();
  ASSERT_TRUE(sessionStreams(waitUntilStreaming())) << "the session did not start";

  const auto garbage = [&](int rounds) {
    ASSERT_TRUE(technicianDo(peer_, {{"action", "garbage"}, {"rounds", rounds}}))
        << "the session's socket is not on WebSocket";
  };
  // The same garbage twice over: the first half warms every path it takes (and the allocator's caches), so
  // that a client which lets go of what it dropped holds no more after the second half.
  const auto halfOfTheGarbage = [&](const std::string& line) {
    for (int i = 0; i < 25; ++i)
      garbage(20);
    ASSERT_TRUE(technicianDo(peer_, {{"action", "chat"}, {"text", "Anything?"}}));
    ASSERT_TRUE(client_.writeLine(line));
    ASSERT_TRUE(chatLineArrived(waitFor(60s, [&](const Json& r) { return chatLineArrived(r, line); }), line))
        << "the session stopped under the garbage";
  };
  halfOfTheGarbage("after the first half");
  const long warm = residentKiB(clientPid_);
  ASSERT_GT(warm, 0);
  halfOfTheGarbage("after the second half");
  const long after = residentKiB(clientPid_);
  // Each half is 500 bursts of 20 frames, 5 MB of them, and as many error lines. The sanitizer build's
  // allocator still settles in the second half (it grew 88 MB over the first, 27 MB over the second in a
  // loaded run); a client that kept what it dropped grows past the margin.
  constexpr long kMarginKiB = 48 * 1024;
  EXPECT_LE(after, warm + kMarginKiB)
      << "resident " << warm << " KiB after the first half, " << after << " KiB after the second";

  expectTheSessionGoesOn(client_, "Still here.");
  waitForTheEnd();
  const auto states = sessionStates();
  EXPECT_EQ(std::count(states.begin(), states.end(), "stopping"), 1) << joined(states);
  // The garbage is named in the log, not silently swallowed (the toolkit's own warnings say nothing of it).
  bool named = false;
  for (const auto& line : clientLog_)
    named = named || (line.component != "Qt" && (line.level == "E" || line.level == "W"));
  EXPECT_TRUE(named) << "no error or warning was logged for the garbage";
}

// Every answer of the service comes late: the discovery and the stream start five seconds after the request,
// each acknowledgement on the session socket three seconds after the event. The session still comes up.
TEST_F(SessionFaultTest, SlowAnswersOnRestAndSocketStillBringTheSessionUp) {
  startPeer({"--technician-rest-delay-ms", "5000", "--technician-ack-delay-ms", "3000"});
  startClient();
  const Json report = waitUntilStreaming();
  ASSERT_TRUE(sessionStreams(report)) << report.dump();
  expectTheSessionGoesOn(client_, "Slow but here.");
  waitForTheEnd();
  EXPECT_TRUE(
      inOrder(sessionStates(), {"initiating", "joinedMeeting", "started", "stopping", "disconnected"}))
      << joined(sessionStates());
}

// A discovery answer that is no secured answer (random bytes, JSON of another shape, the secured answer cut in
// half, no body): the client logs why, never joins, and stays up until it is told to end, then ends cleanly.
TEST_F(SessionFaultTest, GarbageForTheDiscoveryAnswerIsLoggedAndTheClientStaysUp) {
  for (const char* kind : {"bytes", "json", "half", "empty"}) {
    SCOPED_TRACE(kind);
    client_.stop();
    peer_.stop();
    makeRunFolders(root_);
    clientExit_.reset();
    clientLog_.clear();
    startPeer({"--technician-rest-garbage", kind});
    startClient();
    // The answer came, and the client has had time to read it.
    waitFor(60s, [](const Json& r) { return hasStep(r, "discovery"); });
    std::optional<fs::path> logFile;
    bool reported = false;
    const auto until = std::chrono::steady_clock::now() + 30s;
    bool ended = false;
    while (!reported && !ended && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(200ms);
      // Once the client ended, its log is whole: it is read one last time.
      if (!clientExit_)
        ended = (clientExit_ = client_.waitExit(0s)).has_value();
      else
        ended = true;
      if ((logFile = processLogFile(root_, clientPid_))) {
        for (const auto& line : parseLog(readTextFile(*logFile)))
          reported = reported || ((line.level == "E" || line.level == "W") &&
                                  line.message.find("iscover") != std::string::npos);
      }
    }
    // Without a session to run, the client may end by itself; if it stays, it ends when told to. Either
    // way cleanly.
    if (!clientExit_) {
      ::kill(clientPid_, SIGTERM);
      clientExit_ = client_.waitExit(30s);
    }
    EXPECT_EQ(clientExit_, std::optional<int>(0));
    readClientLog();
    std::string errors;
    for (const auto& line : clientLog_)
      if (line.level == "E" || line.level == "W")
        errors += "[" + line.component + "] " + line.message.substr(0, 300) + "\n";
    EXPECT_TRUE(reported) << "no error about the discovery answer in the log; its errors:\n" << errors;
    const Json report = controlGet(peer_, "/technician/report");
    EXPECT_TRUE(report.value("join", Json()).is_null()) << report.dump();
  }
}

// The agent launched the client for an unattended session and dies in the middle of it: the client keeps the
// session.
TEST_F(SessionFaultTest, TheSessionOutlivesTheAgentThatLaunchedIt) {
  // The client, orphaned when the agent dies, becomes this process's child, so the test can reap it.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  startPeer();
  ChildProcess agent;
  std::vector<std::string> argv = {ORVANTA_AGENT_STAND_IN, ORVANTA_DEMO_CLIENT, secrets_["code"]};
  for (const auto& option : clientOptions())
    argv.push_back(option);
  ASSERT_TRUE(agent.start(argv, /*withInput=*/true));
  const auto launched = agent.readLine(20s);
  ASSERT_TRUE(launched && launched->rfind("launched ", 0) == 0) << launched.value_or("(nothing)");
  clientPid_ = static_cast<pid_t>(std::stol(launched->substr(9)));
  orphan_ = clientPid_;

  const auto streaming = [&] {
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until) {
      if (sessionStreams(controlGet(peer_, "/technician/report")))
        return true;
      std::this_thread::sleep_for(200ms);
    }
    return false;
  };
  ASSERT_TRUE(streaming()) << "the session did not start";
  ::kill(agent.pid(), SIGKILL);
  EXPECT_EQ(agent.waitExit(10s), std::optional<int>(-1));
  // A few seconds without the agent, then the session must still run.
  std::this_thread::sleep_for(3s);
  int status = 0;
  ASSERT_EQ(::waitpid(clientPid_, &status, WNOHANG), 0) << "the client ended with the agent";

  // The agent's standard input is the client's too: the customer's line goes to the client through it.
  const int framesBefore = tileFrames(controlGet(peer_, "/technician/report"));
  ASSERT_TRUE(technicianDo(peer_, {{"action", "chat"}, {"text", "Are you still there?"}}));
  ASSERT_TRUE(agent.writeLine("The agent is gone, I am not."));
  bool chatted = false;
  int frames = framesBefore;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until && !(chatted && frames > framesBefore)) {
    const Json r = controlGet(peer_, "/technician/report");
    chatted = chatLineArrived(r, "The agent is gone, I am not.");
    frames = tileFrames(r);
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_TRUE(chatted);
  EXPECT_GT(frames, framesBefore);
  ASSERT_TRUE(technicianDo(peer_, {{"action", "end"}}));

  std::optional<int> exit;
  const auto endBy = std::chrono::steady_clock::now() + 60s;
  while (!exit && std::chrono::steady_clock::now() < endBy) {
    if (::waitpid(clientPid_, &status, WNOHANG) == clientPid_)
      exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    else
      std::this_thread::sleep_for(200ms);
  }
  if (exit)
    orphan_ = -1;
  EXPECT_EQ(exit, std::optional<int>(0));
  readClientLog();
  const auto states = sessionStates();
  EXPECT_EQ(std::count(states.begin(), states.end(), "stopping"), 1) << joined(states);
}

// The session is recorded (the activity recorder, started by the bus on first use, sends its chunks through the
// client) and the recorder is killed in the middle of it: the client logs the interruption, the bus starts the
// recorder again, recording goes on, and the session with it.
TEST_F(SessionFaultTest, AKilledRecorderIsStartedAgainAndTheSessionGoesOn) {
  auto opened = platform::ipc::openSessionBus();
  ASSERT_TRUE(opened) << opened.error().message;
  auto bus = *std::move(opened);
  startPeer({"--technician-recording"});
  // The recorder started by the bus gets this run's folders and display.
  std::vector<platform::ipc::BusValue> entries;
  for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "HOME", "DISPLAY"})
    if (const char* value = std::getenv(name))
      entries.push_back(platform::ipc::BusValue::dictEntry(platform::ipc::BusValue::string(name),
                                                           platform::ipc::BusValue::string(value)));
  ASSERT_TRUE(bus->call({platform::ipc::kBusDaemonName,
                         platform::ipc::kBusDaemonPath,
                         platform::ipc::kBusDaemonName,
                         "UpdateActivationEnvironment",
                         {platform::ipc::BusValue::array("{ss}", std::move(entries))}},
                        5s)
                  .ok());
  startClient();
  ASSERT_TRUE(sessionStreams(waitUntilStreaming())) << "the session did not start";

  // The lines the client logged about recording, and how often it said recording has started.
  const auto recordingLines = [&] {
    std::string text;
    if (const auto file = processLogFile(root_, clientPid_))
      for (const auto& line : parseLog(readTextFile(*file)))
        if (line.component.find("Enhanced Logging") != std::string::npos)
          text += "\n  [" + line.component + "] [" + line.level + "] " + line.message.substr(0, 300);
    return text;
  };
  const auto recordingStarts = [&] {
    size_t starts = 0;
    if (const auto file = processLogFile(root_, clientPid_))
      for (const auto& line : parseLog(readTextFile(*file)))
        starts += line.message == "XPC and Enhanced Logging has started";
    return starts;
  };
  // Until the client has logged `count` starts of recording, it ended, or a minute passed.
  const auto waitForRecordingStarts = [&](size_t count) {
    const auto by = std::chrono::steady_clock::now() + 60s;
    while (recordingStarts() < count && std::chrono::steady_clock::now() < by) {
      if (clientExit_ || (clientExit_ = client_.waitExit(0s)))
        break;
      std::this_thread::sleep_for(200ms);
    }
    return recordingStarts();
  };

  // The recorder is on the bus before the client has the answer to its start of recording: it is killed only
  // once recording runs, so that it is a running recording that is interrupted.
  std::optional<platform::ipc::PeerCredentials> recorder;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!(recorder = bus->credentials(kestrix::protocol::kServiceName)) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(recorder) << "the client never started the recorder";
  ASSERT_GE(waitForRecordingStarts(1), 1u)
      << "recording did not start; the client logged:" << recordingLines();
  ::kill(recorder->pid, SIGKILL);

  std::optional<platform::ipc::PeerCredentials> again;
  const auto restartBy = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < restartBy) {
    again = bus->credentials(kestrix::protocol::kServiceName);
    if (again && again->pid != recorder->pid)
      break;
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_TRUE(again && again->pid != recorder->pid) << "the recorder was not started again";
  // Likewise the session goes on and ends only once the client says recording runs again.
  EXPECT_GE(waitForRecordingStarts(2), 2u)
      << "recording did not start again; the client logged:" << recordingLines();

  expectTheSessionGoesOn(client_, "Recorded and still here.");
  waitForTheEnd();
  EXPECT_TRUE(logged(clientLog_, "Enhanced Logging Service", "XPC Connection did interrupt"));
  const auto session = sessionStates();
  EXPECT_EQ(std::count(session.begin(), session.end(), "stopping"), 1) << joined(session);
}

}  // namespace
}  // namespace orvanta::test
