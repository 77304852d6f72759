#pragma once

// One chat flood against the demo build of the client (build/demo/Orvanta), windowed under a private Xvfb so
// that the session window and its chat views follow the transcript: the Node peer's technician sends
// `messages` chat messages of 1 KB in one burst (every tenth of a type the client does not know), then a
// second technician joins, whose arrival the client answers with a "fetch" of "permission_grants". Meanwhile
// the main thread is asked again and again to answer a queued task ("/ping", see demo_chat_input.cpp), and
// the client's resident memory is sampled. Used by the flood's integration test (the sanitizer build, loose
// bounds) and by its benchmark (a release build, the bounds a user would feel). The program defines
// ORVANTA_SOURCE_DIR and ORVANTA_DEMO_CLIENT and links x11_test_support.cpp and orvanta_platform_net.

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/demo_client_run.h"

namespace orvanta::test::demo {

struct ChatFloodFigures {
  std::string error;                       // set when the run could not go as planned
  std::optional<double> fetchAfterJoinMs;  // the first grants fetch after the second technician joined
  double floodSentAt = 0;  // when the technician had sent the flood (ms since 1970, the peer's clock)
  double joinedAt = 0;     // when the second technician joined (ms since 1970)
  // The first grants fetch after the whole flood, the join last, had left the peer: all the client still had to
  // read then was what the kernel's buffers held. The rest of fetchAfterJoinMs is the peer's own sending (or a
  // client that reads too slowly for the peer to get rid of it).
  std::optional<double> fetchAfterDrainMs;
  std::chrono::milliseconds longestAnswer{0};  // the main thread's longest answer to a queued task
  int answers = 0;                             // the queued tasks it answered
  std::chrono::milliseconds takenIn{0};        // from the flood seen sent to the client's line come back
  long peakResidentKiB = -1;                   // the client's peak resident memory (VmHWM) after the flood
  std::string clientLine;              // the chat line the technician got from the client after the flood
  std::size_t unknownTypeReports = 0;  // log lines that report the flood's unknown message type
  std::uintmax_t logBytes = 0;         // the client's log files, in bytes
  std::optional<int> clientExit;       // the client's status once the meeting ended
};

// A line the client sends once the flood was typed in: it goes out after every message before it.
inline constexpr const char* kChatFloodLine = "still here after the flood";

// A field of /proc/<pid>/status in KiB ("VmHWM", "VmRSS"); -1 when unreadable.
inline long processStatusKiB(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

// `root` is the run's folder (made afresh, removed after unless `keep`: the client's log stays there).
inline ChatFloodFigures runChatFlood(const fs::path& root, int messages, bool keep = false) {
  using namespace std::chrono_literals;
  ChatFloodFigures figures;
  TechnicianRun run;
  if (!run.start(root, figures.error, "road", 240000, {"--technician-flood", std::to_string(messages)}))
    return figures;
  auto& [xvfb, authority, secrets, peer] = run;
  prepareClientEnvironment(root, peer, secrets, *authority);

  // Windowed, so that the session window and its chat views follow the transcript.
  ChildProcess client;
  if (!client.start({ORVANTA_DEMO_CLIENT, "code=" + secrets["code"], "confirmconsent=false",
                     "unattended=true", "fileLogsLevel=info", "consoleLogsLevel=off"},
                    /*withInput=*/true)) {
    figures.error = "the client did not start";
    return figures;
  }
  const pid_t pid = client.pid();

  // The client's output is read all the time, not only while a ping waits: the demo build prints every chat
  // line its panes show, and a pipe nobody reads would stop its main thread in the write, which is the run's
  // doing, not the client's.
  std::mutex outputLock;
  std::condition_variable outputChanged;
  std::set<std::string> pongs;  // guarded by outputLock
  std::atomic<bool> reading{true};
  std::thread reader([&] {
    while (reading) {
      auto line = client.readLine(1s);
      if (!line)
        continue;
      if (line->rfind("pong ", 0) == 0) {
        std::lock_guard guard(outputLock);
        pongs.insert(line->substr(5));
        outputChanged.notify_all();
      }
    }
  });
  auto stopReading = [&] {
    reading = false;
    if (reader.joinable())
      reader.join();
  };

  // While the flood is worked through, the main thread is asked to answer one queued task after another; the
  // longest wait is kept.
  std::atomic<bool> pinging{false};
  std::atomic<bool> pingsEnd{false};
  std::mutex
      figuresLock;  // guards figures.answers, figures.longestAnswer and pingError while the pinger runs
  std::string pingError;
  std::thread pinger([&] {
    int sentPings = 0;
    while (!pingsEnd) {
      if (!pinging) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      const std::string tag = std::to_string(++sentPings);
      const auto sent = std::chrono::steady_clock::now();
      bool answered = client.writeLine("/ping " + tag);
      if (answered) {
        std::unique_lock guard(outputLock);
        answered = outputChanged.wait_for(guard, 30s, [&] { return pongs.count(tag) > 0; });
      }
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
      std::lock_guard guard(figuresLock);
      if (!answered) {
        pingError = "the main thread did not answer within 30 s";
        return;
      }
      ++figures.answers;
      figures.longestAnswer = std::max(figures.longestAnswer, waited);
      std::this_thread::sleep_for(20ms);
    }
  });
  auto pingFailed = [&] {
    std::lock_guard guard(figuresLock);
    return !pingError.empty();
  };

  // Until the flood went out, then on while the client works through it: its chat line is sent by the chat
  // loop after every message before it, so it reaches the technician once the whole flood was taken in. The
  // run ends when that line and the fetch that answers the second technician both came.
  auto fetchAfterJoin = [](const Json& report) -> std::optional<double> {
    if (!report.is_object() || !report["flood"].is_object() || !report["flood"]["viewerAt"].is_number())
      return std::nullopt;
    const double viewerAt = report["flood"]["viewerAt"].get<double>();
    for (const auto& at : report["flood"].value("grantFetches", Json::array()))
      if (at.is_number() && at.get<double>() >= viewerAt)
        return at.get<double>() - viewerAt;
    return std::nullopt;
  };
  Json report;
  bool typed = false;
  std::optional<std::chrono::steady_clock::time_point> floodSeen;
  const auto started = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < started + 300s) {
    report = controlGet(peer, "/technician/report");
    if ((figures.clientExit = client.waitExit(0s))) {
      figures.error = "the client ended during the flood";
      break;
    }
    if (pingFailed())
      break;
    if (report.is_object() && report["flood"]["sentAt"].is_number()) {
      if (!floodSeen) {
        floodSeen = std::chrono::steady_clock::now();
        pinging = true;
      }
      if (!typed)
        typed = client.writeLine(kChatFloodLine);
      if (report["chat"]["client"].is_string() && !figures.clientLine.size()) {
        figures.clientLine = report["chat"]["client"].get<std::string>();
        figures.takenIn = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - *floodSeen);
      }
      if (!figures.clientLine.empty() && fetchAfterJoin(report))
        break;
    }
    std::this_thread::sleep_for(50ms);
  }
  // The views may still be catching up with the last transcript: the main thread is asked a while longer.
  if (figures.error.empty() && !pingFailed())
    std::this_thread::sleep_for(2s);
  pingsEnd = true;
  pinger.join();
  if (figures.error.empty())
    figures.error = pingError;
  if (figures.error.empty() && figures.clientLine.empty())
    figures.error = "the client never worked through the flood: " + report.dump().substr(0, 2000);
  figures.peakResidentKiB = processStatusKiB(pid, "VmHWM");

  // The new technician was answered with a fetch of the grants after joining.
  figures.fetchAfterJoinMs = fetchAfterJoin(report);
  if (figures.fetchAfterJoinMs && report["flood"]["drainedAt"].is_number())
    figures.fetchAfterDrainMs = report["flood"]["viewerAt"].get<double>() + *figures.fetchAfterJoinMs -
                                report["flood"]["drainedAt"].get<double>();
  if (report.is_object() && report["flood"].is_object()) {
    figures.floodSentAt = report["flood"].value("sentAt", 0.0);
    figures.joinedAt = report["flood"].value("viewerAt", 0.0);
  }

  // The output is read until the client has ended: the chat lines it still prints must not stop its way out.
  if (!figures.clientExit) {
    controlGet(peer, "/technician/finish");
    figures.clientExit = client.waitExit(60s);
    if (!figures.clientExit)
      client.stop();
  }
  stopReading();

  const std::string suffix = "-" + std::to_string(pid) + ".log";
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().string();
    if (!it->is_regular_file() || name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    figures.logBytes += it->file_size();
    const std::string log = readTextFile(it->path());
    for (auto at = log.find("userTypeString=bogus"); at != std::string::npos;
         at = log.find("userTypeString=bogus", at + 1))
      ++figures.unknownTypeReports;
  }
  peer.stop();
  xvfb.stop();
  if (!keep)
    fs::remove_all(root, error);
  return figures;
}

}  // namespace orvanta::test::demo
