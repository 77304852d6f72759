// A technician floods the session: 20,000 chat messages of 1 KB in one burst (ORVANTA_FLOOD_MESSAGES gives
// another number), then a second technician joins. The demo build of the client, windowed under a private Xvfb,
// works through them while its main thread is asked again and again to answer a queued task. Prints how soon
// the new technician was answered with a fetch of the grants, the main thread's longest answer and the
// client's peak resident memory; status 1 when the run failed or a figure is past its bound. Runs are repeated
// with ORVANTA_FLOOD_RUNS (every run must keep the bounds); ORVANTA_FLOOD_KEEP=1 keeps each run's folder, with
// the client's log, and prints where it is.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/integration/chat_flood_run.h"

namespace {

// The new technician's wait for the client's prompt, from the moment the peer had handed the whole flood (the
// join last) to the system: what the client still had to read then (the kernel's buffers) and everything it does
// with the join. The wait from the join itself is printed too; it adds the peer's own time to encode and encrypt
// 20 MB (1 to 2 s on a loaded machine), which a client that reads as fast as it is sent cannot shorten.
constexpr double kFetchBoundMs = 1000;
// The longest the main thread may take to answer a queued task while the client works through the flood.
constexpr long long kAnswerBoundMs = 1000;
// Release builds peaked at 200 to 265 MB (the 500 messages kept, their views, Qt's and the log's buffers); the
// bound leaves room for allocator and load variation and fails a client that keeps much more of the flood.
constexpr long kPeakResidentBoundKiB = 384L * 1024;

int positiveFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

}  // namespace

int main() {
  const int messages = positiveFromEnvironment("ORVANTA_FLOOD_MESSAGES", 20000);
  const int runs = positiveFromEnvironment("ORVANTA_FLOOD_RUNS", 1);
  const bool keep = positiveFromEnvironment("ORVANTA_FLOOD_KEEP", 0) > 0;
  bool failed = false;
  for (int run = 1; run <= runs; ++run) {
    const auto root = std::filesystem::temp_directory_path() /
                      ("chat-flood-bench-" + std::to_string(::getpid()) + "-" + std::to_string(run));
    const auto figures = orvanta::test::demo::runChatFlood(root, messages, keep);
    if (keep)
      std::printf(
          "run %d: the run's folder is %s; the flood was sent at %.0f, the second technician joined at "
          "%.0f (ms since 1970)\n",
          run, root.c_str(), figures.floodSentAt, figures.joinedAt);
    if (!figures.error.empty()) {
      std::printf("run %d: failed: %s\n", run, figures.error.c_str());
      failed = true;
      continue;
    }
    const double fetch = figures.fetchAfterJoinMs.value_or(-1);
    const long long answer = figures.longestAnswer.count();
    std::printf(
        "run %d: %d messages taken in %lld ms; grants fetch %.0f ms after the join, %.0f ms after the "
        "peer had sent it; longest main-thread answer %lld ms (%d answers); peak resident %ld KiB; client "
        "status %d\n",
        run, messages, static_cast<long long>(figures.takenIn.count()), fetch,
        figures.fetchAfterDrainMs.value_or(-1), answer, figures.answers, figures.peakResidentKiB,
        figures.clientExit.value_or(-1));
    std::fflush(stdout);
    if (!figures.fetchAfterDrainMs || *figures.fetchAfterDrainMs > kFetchBoundMs) {
      std::printf("  the grants fetch came later than %.0f ms after the peer had sent the join\n",
                  kFetchBoundMs);
      failed = true;
    }
    if (answer > kAnswerBoundMs) {
      std::printf("  the main thread answered later than %lld ms\n", kAnswerBoundMs);
      failed = true;
    }
    if (figures.peakResidentKiB <= 0 || figures.peakResidentKiB > kPeakResidentBoundKiB) {
      std::printf("  peak resident memory past %ld KiB\n", kPeakResidentBoundKiB);
      failed = true;
    }
    if (figures.clientLine != orvanta::test::demo::kChatFloodLine || figures.clientExit != 0) {
      std::printf("  the session did not run through\n");
      failed = true;
    }
  }
  return failed ? 1 : 0;
}
