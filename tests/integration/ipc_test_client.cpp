// The support client's side of the messages with the agent, for the bus tests: answers the agent's requests
// the way the client does and reports every received message on standard output ("received <name>
// <payload>"). Prints "ready" once subscribed. Commands on standard input:
//   post <name>                  posts the message with an empty payload
//   status <code> [<reason>]     posts sessionStartCompletedStatus
// With --intruder <name>..., it is a third process instead: posts each name (with a session code in the
// payload), prints "posted" and waits for the end of its input.
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "client/ipc/the_inter_process_communication_service.h"
#include "base/thread_dispatch_queue.h"
#include "client/logging/logging.h"
#include "platform/ipc/bus.h"

using namespace orvanta;

namespace {

std::mutex outputMutex;

void say(const std::string& line) {
  std::lock_guard lock(outputMutex);
  std::cout << line << std::endl;
}

int runIntruder(TheInterProcessCommunicationService& service,
                platform::ipc::Bus& bus,
                const std::vector<std::string>& names) {
  for (const auto& text : names) {
    if (auto name = interProcessMessageNameFromRaw(text))
      service.post(*name, {{"sessionCode", std::string("123456789")}});
  }
  // The bus daemon handles a connection's messages in order: once it has answered this, it has passed our
  // posts on, so they reach their receivers before anything sent after "posted".
  bus.nameOwner("org.freedesktop.DBus");
  say("posted");
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Logging::shared().overrideFileLogsLevel("debug");
  auto opened = platform::ipc::openSessionBus();
  if (!opened) {
    say("no bus: " + opened.error().message);
    return 1;
  }
  auto bus = *std::move(opened);
  auto queue = std::make_shared<ThreadDispatchQueue>("Inter-Process Messages");
  auto service = std::make_shared<TheInterProcessCommunicationService>(
      bus, [queue](std::function<void()> task) { queue->async(std::move(task)); },
      InterProcessSenderCheck::forClient(std::nullopt), "Orvanta");

  if (argc > 1 && std::string(argv[1]) == "--intruder")
    return runIntruder(*service, *bus, std::vector<std::string>(argv + 2, argv + argc));

  using N = InterProcessMessageName;
  auto report = [](N name) {
    return [name](const InterProcessPayload& payload) {
      say("received " + std::string(rawValue(name)) + " " + describeInterProcessPayload(payload));
    };
  };
  std::weak_ptr<TheInterProcessCommunicationService> weak = service;
  service->subscribe(N::sessionStartRequest, [weak, report](const InterProcessPayload& payload) {
    report(N::sessionStartRequest)(payload);
    if (auto self = weak.lock())
      self->post(N::sessionStartCompletedStatus, {{"status", std::int64_t{200}}});
  });
  service->subscribe(N::endSessionRequest, [weak, report](const InterProcessPayload& payload) {
    report(N::endSessionRequest)(payload);
    if (auto self = weak.lock())
      self->post(N::sessionEnded, {});
  });
  service->subscribe(N::sessionStateRequest, [weak, report](const InterProcessPayload& payload) {
    report(N::sessionStateRequest)(payload);
    if (auto self = weak.lock())
      self->post(N::sessionStateResponse, {{"notstarted", false},
                                           {"streaming", true},
                                           {"paused", false},
                                           {"initiating", false},
                                           {"awaitsConsent", false},
                                           {"failedtostart", false},
                                           {"failedtoinititate", false},
                                           {"stopped", false},
                                           {"sessioncode", std::string("123456789")}});
  });
  service->subscribe(N::showUIRequest, report(N::showUIRequest));
  service->subscribe(N::hideUIRequest, report(N::hideUIRequest));
  service->subscribe(N::showFileTransferWindowRequest, report(N::showFileTransferWindowRequest));
  service->subscribe(N::userClosedMainWindow, report(N::userClosedMainWindow));
  say("ready");

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "post") {
      std::string text;
      words >> text;
      if (auto name = interProcessMessageNameFromRaw(text))
        service->post(*name, {});
    } else if (command == "status") {
      std::int64_t code = 0;
      std::string reason;
      words >> code >> reason;
      InterProcessPayload payload = {{"status", code}};
      if (!reason.empty())
        payload["reason"] = reason;
      service->post(N::sessionStartCompletedStatus, payload);
    }
  }
  service.reset();
  queue->stop();
  // Hands the buffered lines to the file output; changing the outputs waits until that hand-over is done,
  // and the file output's own queue is drained at exit.
  Logging::shared().logger().flush();
  Logging::shared().logger().addDelegate("exit barrier", nullptr);
  return 0;
}
