#pragma once

// A long session of the demo build of the client under a private Xvfb: a window that changes every quarter
// second keeps screen tiles flowing to the Node peer's technician, who writes a chat line every two seconds,
// and the customer answers every five. The client's resident memory is sampled throughout. Used by the soak
// benchmark (an hour by default) and by its short form among the integration tests. The program defines
// ORVANTA_SOURCE_DIR, ORVANTA_DEMO_CLIENT and ORVANTA_CHANGING_WINDOW.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tests/integration/demo_client_run.h"

namespace orvanta::test::demo {

struct SoakFigures {
  std::string error;                 // set when the run could not go as planned
  long residentAfterWarmUpKiB = -1;  // once the warm-up is over
  long residentAtEndKiB = -1;        // just before the technician ends the meeting
  long residentPeakKiB = -1;         // the highest sample after the warm-up
  int tileFrames = 0;                // frames of tiles the technician received
  int technicianLines = 0;           // chat lines the technician wrote
  int customerLinesArrived = 0;      // the customer's lines that reached the technician
  std::optional<int> clientExit;     // the client's status once the meeting ended
};

// `root` is the run's folder (made afresh, removed after); `progress` hears of every sample.
inline SoakFigures runSoak(const fs::path& root,
                           std::chrono::seconds warmUp,
                           std::chrono::seconds duration,
                           const std::function<void(std::chrono::seconds, long)>& progress = nullptr) {
  using namespace std::chrono_literals;
  SoakFigures figures;
  TechnicianRun run;
  if (!run.start(root, figures.error, "hold", 60000, {"--technician-soak-chat-ms", "2000"}))
    return figures;
  auto& [xvfb, authority, secrets, peer] = run;
  ChildProcess window;
  if (!window.start({ORVANTA_CHANGING_WINDOW, "100", "100", "480", "320", "250"}) ||
      window.readLine(20s) != std::optional<std::string>("ready")) {
    figures.error = "the changing window did not show";
    return figures;
  }
  prepareClientEnvironment(root, peer, secrets, *authority);
  ChildProcess client;
  if (!client.start({ORVANTA_DEMO_CLIENT, "code=" + secrets["code"], "confirmconsent=false",
                     "unattended=true", "hideUI=true", "fileLogsLevel=info", "consoleLogsLevel=off"},
                    /*withInput=*/true)) {
    figures.error = "the client did not start";
    return figures;
  }
  const pid_t pid = client.pid();
  Json report = waitForReport(peer, client, figures.clientExit, 120s, sessionStreams);
  if (!sessionStreams(report) || figures.clientExit) {
    figures.error = "the session did not start; the client's log ends with:" + clientLogTail(root, pid);
    client.stop();
    return figures;
  }

  const auto started = std::chrono::steady_clock::now();
  auto nextLine = started;
  int typed = 0;
  while (std::chrono::steady_clock::now() < started + warmUp + duration) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextLine) {
      client.writeLine("Customer line " + std::to_string(++typed));
      nextLine = now + 5s;
    }
    if ((figures.clientExit = client.waitExit(0s))) {
      figures.error = "the client ended in the middle of the session (status " +
                      std::to_string(*figures.clientExit) +
                      "); its log ends with:" + clientLogTail(root, pid);
      return figures;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - started);
    const long resident = residentKiB(pid);
    if (elapsed >= warmUp) {
      if (figures.residentAfterWarmUpKiB < 0)
        figures.residentAfterWarmUpKiB = resident;
      figures.residentPeakKiB = std::max(figures.residentPeakKiB, resident);
    }
    if (progress)
      progress(elapsed, resident);
    // A second passes while what the client prints is read and dropped, so its output pipe never fills.
    const auto tickEnd = now + 1s;
    while (std::chrono::steady_clock::now() < tickEnd && client.readLine(1s)) {
    }
  }
  figures.residentAtEndKiB = residentKiB(pid);

  report = controlGet(peer, "/technician/report");
  figures.tileFrames = report.value("tiles", Json::object()).value("frames", 0);
  figures.technicianLines = report.value("soakChats", 0);
  figures.customerLinesArrived = static_cast<int>(report.value("chatLines", Json::array()).size());
  if (!technicianDo(peer, {{"action", "end"}}))
    figures.error = "the technician could not end the meeting";
  figures.clientExit = client.waitExit(60s);
  if (figures.clientExit != std::optional<int>(0) && figures.error.empty())
    figures.error =
        "the client did not end cleanly after the meeting; its log ends with:" + clientLogTail(root, pid);
  if (!figures.clientExit)
    client.stop();
  window.stop();
  peer.stop();
  xvfb.stop();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return figures;
}

}  // namespace orvanta::test::demo
