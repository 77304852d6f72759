// A stand-in for the desktop's screensaver: owns org.freedesktop.ScreenSaver on the session bus and answers
// GetActive. Prints "ready" once it owns the name; reads "true", "false" or "text" (answer with a text
// instead of a Boolean) from standard input, answering "ok" to each; ends at the end of its input.
//   screensaver_stub [--user=<uid>:<gid>]   (the latter drops to that user first; needs root)
#include <grp.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/ipc/bus.h"

using platform::ipc::BusValue;
using platform::ipc::MethodResult;

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("--user=", 0) == 0) {
      unsigned uid = 0;
      unsigned gid = 0;
      if (std::sscanf(argument.c_str() + 7, "%u:%u", &uid, &gid) != 2 || setgroups(0, nullptr) != 0 ||
          setgid(gid) != 0 || setuid(uid) != 0) {
        std::cout << "cannot switch user" << std::endl;
        return 2;
      }
    }
  }
  auto opened = platform::ipc::openSessionBus();
  if (!opened) {
    std::cout << opened.error().message << std::endl;
    return 1;
  }
  auto bus = *std::move(opened);
  std::atomic<int> answer{0};  // 0 false, 1 true, 2 text
  auto object = bus->exportObject(
      "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
      [&answer](const platform::ipc::IncomingCall& call) {
        if (call.member != "GetActive")
          return MethodResult::failure(platform::ipc::kErrorUnknownMethod, call.member);
        MethodResult result;
        int value = answer;
        result.arguments = {value == 2 ? BusValue::string("yes") : BusValue::boolean(value == 1)};
        return result;
      });
  if (!object || !bus->requestName("org.freedesktop.ScreenSaver")) {
    std::cout << "cannot own org.freedesktop.ScreenSaver" << std::endl;
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    answer = line == "true" ? 1 : line == "text" ? 2 : 0;
    std::cout << "ok" << std::endl;
  }
  return 0;
}
