// Tries the recorder by hand: subscribes for chunks, starts a recording, sends simulated clicks and remote
// commands, waits, stops, and prints every chunk it receives (acknowledging each as synced).
//
//   kestrixctl [--session <id>] [--click <x>,<y>]... [--command <text>]... [--wait <seconds>]
//
// Coordinates are the window system's: origin at the bottom-left corner of the primary display.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/bus.h"
#include "recorder/protocol/kestrix_protocol.h"

namespace {

namespace ipc = platform::ipc;
namespace protocol = kestrix::protocol;

constexpr const char* kReceiverPath = "/com/kelvane/Kestrix/ctl";

std::mutex outputLock;

void say(const std::string& line) {
  std::lock_guard lock(outputLock);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

ipc::MethodResult call(ipc::Bus& bus, const protocol::KestrixCall& request, std::chrono::seconds timeout) {
  return bus.call({protocol::kServiceName, protocol::kObjectPath, protocol::kInterface,
                   protocol::memberName(request), protocol::encodeArguments(request)},
                  timeout);
}

bool answeredTrue(const ipc::MethodResult& result) {
  return result.ok() && result.arguments.size() == 1 && result.arguments[0].type() == 'b' &&
         result.arguments[0].asBoolean();
}

}  // namespace

int main(int argc, char** argv) {
  std::string session = "kestrixctl";
  std::vector<std::pair<double, double>> clicks;
  std::vector<std::string> commands;
  int waitSeconds = 1;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    bool hasValue = i + 1 < argc;
    if (option == "--session" && hasValue) {
      session = argv[++i];
    } else if (option == "--click" && hasValue) {
      double x = 0;
      double y = 0;
      if (std::sscanf(argv[++i], "%lf,%lf", &x, &y) != 2) {
        std::fprintf(stderr, "kestrixctl: --click takes x,y\n");
        return 2;
      }
      clicks.emplace_back(x, y);
    } else if (option == "--command" && hasValue) {
      commands.emplace_back(argv[++i]);
    } else if (option == "--wait" && hasValue) {
      waitSeconds = std::atoi(argv[++i]);
    } else {
      std::fprintf(
          stderr,
          "usage: kestrixctl [--session <id>] [--click <x>,<y>]... [--command <text>]... [--wait <s>]\n");
      return 2;
    }
  }

  auto opened = ipc::openSessionBus();
  if (!opened) {
    std::fprintf(stderr, "kestrixctl: %s\n", opened.error().message.c_str());
    return 1;
  }
  auto bus = *std::move(opened);
  auto receiver =
      bus->exportObject(kReceiverPath, protocol::kReceiverInterface, [](const ipc::IncomingCall& incoming) {
        std::string why;
        auto chunk = incoming.member == protocol::kNewChunk ? protocol::decodeChunk(incoming.arguments, why)
                                                            : std::nullopt;
        if (!chunk) {
          say("unreadable chunk: " + why);
          return ipc::MethodResult::failure(ipc::kErrorInvalidArgs, why);
        }
        say("chunk " + std::to_string(chunk->chunkId) + " events=" + std::to_string(chunk->events.size()) +
            " last=" + (chunk->isLast ? "true" : "false") + " " + chunk->json);
        return ipc::MethodResult{{}, {}, {ipc::BusValue::boolean(true)}};
      });

  auto subscribed = call(*bus, protocol::SubscribeForNewChunk{kReceiverPath}, std::chrono::seconds(30));
  if (!subscribed.ok()) {
    std::fprintf(stderr, "kestrixctl: the recorder cannot be reached: %s %s\n", subscribed.errorName.c_str(),
                 subscribed.errorMessage.c_str());
    return 1;
  }
  bool started = answeredTrue(call(*bus, protocol::StartLogging{session, {}, {}}, std::chrono::seconds(30)));
  say(std::string("started: ") + (started ? "yes" : "no"));
  for (auto [x, y] : clicks) {
    for (uint64_t type : {1, 2}) {
      // A refused event is said, not dropped quietly.
      auto answer = call(*bus, protocol::ProcessEvent{false, type, x, y, 0, ""}, std::chrono::seconds(5));
      if (!answer.ok())
        std::fprintf(stderr, "kestrixctl: the recorder refused the click at %g,%g: %s %s\n", x, y,
                     answer.errorName.c_str(), answer.errorMessage.c_str());
    }
  }
  for (const auto& command : commands)
    call(*bus, protocol::LogRemoteCommand{"kestrixctl", "user", command, ""}, std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::seconds(waitSeconds));
  bool stopped = answeredTrue(call(*bus, protocol::StopLogging{}, std::chrono::seconds(60)));
  say(std::string("stopped: ") + (stopped ? "synced" : "not synced"));
  receiver.reset();
  return started ? 0 : 1;
}
