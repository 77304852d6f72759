// Holds the physical-input grab until it is killed: the integration tests check that the X server gives the
// devices back when a grabbing process dies without releasing them.
#include <unistd.h>

#include <cstdio>

#include "platform/input/physical_input_grab.h"

int main() {
  auto grab = platform::makeX11PhysicalInputGrab();
  if (grab == nullptr || !grab->grab([](const platform::InputEvent&) {})) {
    std::puts("failed");
    return 1;
  }
  std::puts("grabbed");
  std::fflush(stdout);
  for (;;)
    pause();
}
