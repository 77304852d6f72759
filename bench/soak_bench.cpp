// The soak: one session of the demo build of the client with steady tiles (a window that changes every
// quarter second) and chat both ways (a technician line every 2 s, a customer line every 5 s), an hour long
// unless ORVANTA_SOAK_SECONDS gives the seconds. Prints the client's resident memory after a minute's warm-up
// and at the end, and a sample every ten minutes on the way. Status 1 when the session did not run through.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/integration/demo_soak.h"

int main() {
  using namespace std::chrono_literals;
  std::chrono::seconds duration = 3600s;
  if (const char* seconds = std::getenv("ORVANTA_SOAK_SECONDS"); seconds != nullptr && std::atol(seconds) > 0)
    duration = std::chrono::seconds(std::atol(seconds));
  const std::chrono::seconds warmUp = std::min<std::chrono::seconds>(60s, duration / 4);
  std::printf("soak: %lld s after %lld s of warm-up\n", static_cast<long long>(duration.count()),
              static_cast<long long>(warmUp.count()));
  std::fflush(stdout);
  const auto root = std::filesystem::temp_directory_path() / ("soak-bench-" + std::to_string(::getpid()));
  const auto figures =
      orvanta::test::demo::runSoak(root, warmUp, duration, [](std::chrono::seconds at, long kib) {
        if (at.count() > 0 && at.count() % 600 == 0) {
          std::printf("  at %5lld s: resident %ld KiB\n", static_cast<long long>(at.count()), kib);
          std::fflush(stdout);
        }
      });
  if (!figures.error.empty()) {
    std::printf("soak failed: %s\n", figures.error.c_str());
    return 1;
  }
  std::printf("resident after warm-up: %ld KiB\n", figures.residentAfterWarmUpKiB);
  std::printf("resident at the end:    %ld KiB (%+ld KiB)\n", figures.residentAtEndKiB,
              figures.residentAtEndKiB - figures.residentAfterWarmUpKiB);
  std::printf("resident peak:          %ld KiB\n", figures.residentPeakKiB);
  std::printf("tile frames: %d, technician lines: %d, customer lines arrived: %d, client status: %d\n",
              figures.tileFrames, figures.technicianLines, figures.customerLinesArrived,
              figures.clientExit.value_or(-1));
  return figures.clientExit == 0 ? 0 : 1;
}
