// Usage: orvanta_instance_probe wait            -- runs until a signal ends it
//        orvanta_instance_probe wait-accessory  -- the same, published as an accessory copy ("ready" once it is)
//        orvanta_instance_probe end-others      -- exits 0 when no other copy ran, 10 when it asked copies to
//        quit
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "client/framework/system/app_utils.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "wait") == 0) {
    for (;;)
      ::pause();
  }
  if (argc == 2 && std::strcmp(argv[1], "wait-accessory") == 0) {
    orvanta::AppUtils::publishActivationPolicy(true);
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
      ::pause();
  }
  if (argc == 2 && std::strcmp(argv[1], "end-others") == 0)
    return orvanta::AppUtils::terminateOtherInstances() ? 0 : 10;
  std::fprintf(stderr, "usage: %s wait|wait-accessory|end-others\n", argv[0]);
  return 2;
}
