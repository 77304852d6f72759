#pragma once

// One run of the demo build of the client (build/demo/Orvanta) against the Node peer's scripted technician
// (tests/peer/routes/technician.js): the run's private folders, its client configuration, the technician's
// report and the client's log afterwards. The test binary defines ORVANTA_SOURCE_DIR and links
// x11_test_support.cpp and orvanta_platform_net.

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/integration/x11_test_support.h"
#include "tests/peer/backend_peer.h"
#include "tests/support/client_environment.h"
#include "tests/support/random_hex.h"

namespace orvanta::test::demo {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// GET of a JSON answer over plain HTTP; null when none came.
inline Json getJson(const std::string& url) {
  const std::string body = plainHttpRequest("GET", url);
  return body.empty() ? Json() : Json::parse(body, nullptr, false);
}

// GET on the peer's plain control port.
inline Json controlGet(PeerProcess& peer, const std::string& path) {
  return getJson(peer.url() + path);
}

// One step of the technician (POST /technician/do); true when the peer sent it to the client.
inline bool technicianDo(PeerProcess& peer, const Json& step) {
  const Json answer =
      Json::parse(plainHttpRequest("POST", peer.url() + "/technician/do", step.dump()), nullptr, false);
  return answer.is_object() && answer.value("done", false);
}

// One log line "<time>: [<component>] [<level>] <message>".
struct LogLine {
  std::string component;
  std::string level;
  std::string message;
};

// Read by hand, not by a regular expression: a line can be very long (a peer's garbage quoted in an error),
// and the standard library's matcher recurses once per character.
inline std::vector<LogLine> parseLog(const std::string& text) {
  std::vector<LogLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto time = line.find(": [");
    if (time == std::string::npos || line.find(' ') < time)
      continue;
    const auto componentEnd = line.find("] [", time + 3);
    if (componentEnd == std::string::npos || componentEnd + 6 > line.size() ||
        line[componentEnd + 4] != ']' || line[componentEnd + 5] != ' ')
      continue;
    lines.push_back({line.substr(time + 3, componentEnd - time - 3), line.substr(componentEnd + 3, 1),
                     line.substr(componentEnd + 6)});
  }
  return lines;
}

// The states a loop went through, from its "didUpdate: <event> -> <state>" lines, repeats folded.
inline std::vector<std::string> statesOf(const std::vector<LogLine>& lines, const std::string& component) {
  std::vector<std::string> states;
  for (const auto& line : lines) {
    if (line.component != component || line.message.rfind("didUpdate: ", 0) != 0)
      continue;
    const auto arrow = line.message.rfind(" -> ");
    if (arrow == std::string::npos)
      continue;
    std::string state = line.message.substr(arrow + 4);
    if (states.empty() || states.back() != state)
      states.push_back(std::move(state));
  }
  return states;
}

// Whether `wanted` appears in `states` in this order (other states may come between).
inline bool inOrder(const std::vector<std::string>& states, const std::vector<std::string>& wanted) {
  size_t next = 0;
  for (const auto& state : states)
    if (next < wanted.size() && state.rfind(wanted[next], 0) == 0)
      ++next;
  return next == wanted.size();
}

inline std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items)
    text += (text.empty() ? "" : " | ") + item;
  return text;
}

// Whether some line of `component` holds `text`.
inline bool logged(const std::vector<LogLine>& lines, const std::string& component, const std::string& text) {
  for (const auto& line : lines)
    if (line.component == component && line.message.find(text) != std::string::npos)
      return true;
  return false;
}

// The private folders of one run of the client (home, settings, cache, data, shared support, runtime), fresh.
inline void makeRunFolders(const fs::path& root) {
  fs::remove_all(root);
  for (const char* folder : {"home", "config", "cache", "data", "shared", "runtime"})
    fs::create_directories(root / folder);
  fs::permissions(root / "runtime", fs::perms::owner_all);
}

// Writes the client configuration (the peer's addresses, the key pieces and the test authority as the only
// extra trust anchor; only its owner may write it), with `extra` settings on top, and points the client's
// environment at the run's folders.
inline void prepareClientEnvironment(const fs::path& root,
                                     const PeerProcess& peer,
                                     std::map<std::string, std::string>& secrets,
                                     const std::string& authority,
                                     const Json& extra = Json::object()) {
  const fs::path configuration = root / "config" / "client.json";
  {
    const std::string api = peer.tlsUrl() + "/api";
    Json settings = {{"APIBaseURL", api},
                     {"EdgeAPIBaseURL", api},
                     {"LiveAPIBaseURL", api},
                     {"LiveEdgeAPIBaseURL", api},
                     {"signatureKeyPiece1", secrets["keyPiece1"]},
                     {"signatureKeyPiece2", secrets["keyPiece2"]},
                     {"ExtraTrustAnchorsPEM", readTextFile(fs::path(authority) / "ca.pem")}};
    settings.update(extra);
    std::ofstream out(configuration);
    out << settings.dump();
  }
  fs::permissions(configuration, fs::perms::owner_read | fs::perms::owner_write);

  useClientEnvironment(root);
  ::setenv("ORVANTA_CLIENT_CONFIG", configuration.c_str(), 1);
}

// A fresh session code and key pieces for a run.
inline std::map<std::string, std::string> freshSecrets() {
  std::map<std::string, std::string> secrets;
  secrets["code"] = std::to_string(100000000 + std::random_device()() % 899999999);
  secrets["keyPiece1"] = randomHex(16);
  secrets["keyPiece2"] = randomHex(16);
  return secrets;
}

// Every log file under `root`, and the lines of the one the client with process id `clientPid` wrote.
inline void collectLogs(const fs::path& root,
                        pid_t clientPid,
                        std::vector<LogLine>& clientLog,
                        std::vector<fs::path>& logFiles) {
  const std::string suffix = "-" + std::to_string(clientPid) + ".log";
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file())
      continue;
    const auto name = it->path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0)
      logFiles.push_back(it->path());
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      clientLog = parseLog(readTextFile(it->path()));
  }
}

// The last `count` lines of the log of the client with process id `pid` under `root`, one a line.
inline std::string clientLogTail(const fs::path& root, pid_t pid, size_t count = 40) {
  std::vector<LogLine> lines;
  std::vector<fs::path> files;
  collectLogs(root, pid, lines, files);
  std::string text;
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
    text += "\n  [" + lines[i].component + "] [" + lines[i].level + "] " + lines[i].message.substr(0, 400);
  return text.empty() ? "\n  (no client log)" : text;
}

// The peer's options for the technician of a run over TLS: its key pieces, code and script (road, hold,
// restart), each step given up after `stepMs`, then `extra` options of technician.js.
inline PeerProcess::Options technicianPeerOptions(std::map<std::string, std::string>& secrets,
                                                  const std::string& authority,
                                                  const std::string& script,
                                                  int stepMs,
                                                  const std::vector<std::string>& extra = {}) {
  PeerProcess::Options options;
  options.tlsDir = authority;
  options.extraArguments = {"--key-pieces",         secrets["keyPiece1"] + "," + secrets["keyPiece2"],
                            "--technician-code",    secrets["code"],
                            "--technician-step-ms", std::to_string(stepMs),
                            "--technician-socket",  "tls",
                            "--technician-script",  script};
  options.extraArguments.insert(options.extraArguments.end(), extra.begin(), extra.end());
  return options;
}

// The peers of a run against the scripted technician, started in this order by start(): the run's folders, a
// private Xvfb, the test authority, fresh secrets and the Node peer with the technician's `script`.
struct TechnicianRun {
  XvfbServer xvfb;
  std::optional<std::string> authority;
  std::map<std::string, std::string> secrets;
  PeerProcess peer;

  // False with `error` set when a piece did not come up.
  bool start(const fs::path& root,
             std::string& error,
             const std::string& script,
             int stepMs,
             const std::vector<std::string>& extra = {}) {
    makeRunFolders(root);
    if (!xvfb.start(error))
      return false;
    authority = makeTestAuthority();
    if (!authority) {
      error = "openssl could not make the test authority";
      return false;
    }
    secrets = freshSecrets();
    if (!peer.start(technicianPeerOptions(secrets, *authority, script, stepMs, extra))) {
      error = "the Node peer did not start";
      return false;
    }
    return true;
  }
};

// A process's resident memory in KiB, from /proc; -1 when unreadable.
inline long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Whether the technician's report shows a running session: the client joined and the technician has seen its
// screen.
inline bool sessionStreams(const Json& report) {
  return report.is_object() && report.value("join", Json()).is_object() &&
         report.value("tiles", Json::object()).value("jpeg", 0) > 0;
}

// Whether the technician's report holds the step `name`, done.
inline bool hasStep(const Json& report, const std::string& name) {
  for (const auto& step : report.value("steps", Json::array()))
    if (step.value("step", "") == name && step.value("ok", false))
      return true;
  return false;
}

// The technician's report, polled until `done` says the wait is over, the client ended (its status then in
// `clientExit`) or `limit` passed.
inline Json waitForReport(PeerProcess& peer,
                          ChildProcess& client,
                          std::optional<int>& clientExit,
                          std::chrono::seconds limit,
                          const std::function<bool(const Json&)>& done) {
  Json report;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    report = controlGet(peer, "/technician/report");
    if (!report.is_object())
      report = Json::object();
    if (done(report) || (clientExit = client.waitExit(std::chrono::seconds(0))))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return report;
}

}  // namespace orvanta::test::demo
