// The agent's part in an unattended session as the support client meets it: the client is launched by the
// agent's own launcher with the agent's arguments (the code on an inherited descriptor), and the agent talks
// to it on the session bus, asking for its state every second. The test kills this process in the middle of
// the session. Prints "launched <pid>" (or "failed <reason>"), then "message <name>" per message of the client.
//
//   session_faults_agent <client executable> <code> [<extra client argument> ...]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "agent/service/support_app_launcher.h"
#include "agent/service/tarsel_session_rules.h"
#include "base/thread_dispatch_queue.h"
#include "client/ipc/the_inter_process_communication_service.h"
#include "platform/ipc/bus.h"

namespace {

std::mutex printing;

void say(const std::string& line) {
  std::lock_guard lock(printing);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using orvanta::InterProcessMessageName;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <client executable> <code> [<client argument> ...]\n", argv[0]);
    return 2;
  }
  auto opened = platform::ipc::openSessionBus();
  if (!opened) {
    say("failed no session bus: " + opened.error().message);
    return 1;
  }
  auto bus = *std::move(opened);
  auto queue = std::make_shared<orvanta::ThreadDispatchQueue>("Agent stand-in");
  auto ipc = std::make_shared<orvanta::TheInterProcessCommunicationService>(
      bus, [queue](std::function<void()> task) { queue->async(std::move(task)); },
      orvanta::InterProcessSenderCheck::forAgent(), "OrvantaTarsel");
  for (auto name : {InterProcessMessageName::sessionStartCompletedStatus,
                    InterProcessMessageName::sessionStateResponse, InterProcessMessageName::sessionEnded}) {
    ipc->subscribe(name, [name](const orvanta::InterProcessPayload&) {
      say("message " + std::string(orvanta::rawValue(name)));
    });
  }

  auto arguments = tarsel::session_rules::launchArguments(/*unattended=*/true, /*hideUI=*/true,
                                                          /*consentTimeout=*/60, /*prelogin=*/false);
  for (int i = 3; i < argc; ++i)
    arguments.emplace_back(argv[i]);
  auto launcher = tarsel::makePosixSupportAppLauncher(argv[1], nullptr);
  auto launched = launcher->launch(arguments, argv[2]);
  if (auto* reason = std::get_if<std::string>(&launched)) {
    say("failed " + *reason);
    return 1;
  }
  auto client = std::get<std::shared_ptr<tarsel::LaunchedProcess>>(launched);
  say("launched " + std::to_string(client->pid()));
  while (client->isRunning()) {
    ipc->post(InterProcessMessageName::sessionStateRequest, {});
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  say("client ended");
  queue->stop();
  return 0;
}
