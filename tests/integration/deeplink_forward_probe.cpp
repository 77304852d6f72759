// The second copy of the client in the deep-link tests: hands argv[1] to the running copy on the session bus.
// Exit status: 0 forwarded, 2 no running copy, 1 otherwise.
#include <unistd.h>

#include <cstdio>

#include "client/control/deeplink/deep_link_forwarding.h"
#include "platform/ipc/bus.h"

int main(int argc, char** argv) {
  if (argc != 2)
    return 1;
  auto bus = platform::ipc::openSessionBus().value_or(nullptr);
  if (!bus) {
    std::fprintf(stderr, "no session bus\n");
    return 1;
  }
  switch (orvanta::forwardDeepLink(*bus, argv[1], ::getuid())) {
    case orvanta::DeepLinkForwardResult::forwarded:
      return 0;
    case orvanta::DeepLinkForwardResult::noRunningCopy:
      return 2;
    case orvanta::DeepLinkForwardResult::failed:
      return 1;
  }
  return 1;
}
