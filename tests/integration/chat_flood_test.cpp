// A technician who floods the session with chat: 20,000 messages of 1 KB in one burst (every tenth of a type the
// client does not know), then a second technician joins (chat_flood_run.h). The real client (the demo build,
// windowed under a private Xvfb, so the chat views follow the transcript) must stay responsive while it works
// through them: the new technician's arrival is answered with a "fetch" of "permission_grants" once the client
// has read the flood (see kFetchAfterFlood), and the main thread keeps answering queued tasks (see
// kMainThreadAnswer). Its peak resident memory stays under a bound, and the unknown type is logged once, not
// once per message. This is the sanitizer build's check that the path works; the benchmark chat_flood_bench
// holds a release build to the bounds a user would feel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/integration/chat_flood_run.h"

namespace orvanta::test {
namespace {

using namespace std::chrono_literals;

constexpr int kFloodMessages = 20000;
// The client's own peak resident memory after the flood, this build's sanitizers included. Before the chat
// history was bounded and views were handed only the newest model, 3,000 messages took a release build to
// 18.5 GB.
constexpr long kPeakResidentLimitKiB = 1536L * 1024;
// How long the main thread may take to answer a queued task while the client works through the flood. An
// optimised build answers within a second (chat_flood_bench); unoptimised and under the sanitizers, on a
// machine shared with builds (load 5 to 16 on 8 cores), it answered within 1.8 to 3.2 s, mostly waiting for
// the sanitizer allocator's lock (which the decoding threads hold while they map memory) or for a processor;
// with the transcript's rows inserted rather than rebound and at load 19 to 27, within 1.2 to 6.8 s (nine
// runs). The bound leaves room for that and fails a main thread kept busy for longer.
constexpr auto kMainThreadAnswer = 8000ms;
// The new technician's arrival comes after the whole flood on the one socket. The network thread reads a chat
// message only as far as its event and channel and the chat loop parses it, so the arrival waits for the
// flood's bytes to be read and routed, not parsed: unoptimised and under the sanitizers, at load 19 to 27 on 8
// cores, the fetch came 3.3 to 5.3 s after the join (nine runs); parsed on the network thread (0.4 to 0.8 ms a
// message, 2.5 ms at that load) it came after 8 to 15 s and more. The bound leaves room for the load and fails
// a client that parses the flood before it routes the arrival.
constexpr auto kFetchAfterFlood = 12000ms;

TEST(ChatFloodTest, TheClientStaysResponsiveAndBoundedUnderAChatFlood) {
  const auto root = std::filesystem::temp_directory_path() / ("chat-flood-" + std::to_string(::getpid()));
  const auto figures = demo::runChatFlood(root, kFloodMessages);
  ASSERT_EQ(figures.error, "");
  EXPECT_EQ(figures.clientLine, demo::kChatFloodLine);
  ASSERT_TRUE(figures.fetchAfterJoinMs) << "the new technician was never answered with a fetch of the grants";
  std::printf("fetch %.0f ms after the join, longest main-thread answer %lld ms, peak resident %ld KiB\n",
              *figures.fetchAfterJoinMs, static_cast<long long>(figures.longestAnswer.count()),
              figures.peakResidentKiB);
  EXPECT_LE(*figures.fetchAfterJoinMs, static_cast<double>(kFetchAfterFlood.count()))
      << "the fetch came " << *figures.fetchAfterJoinMs << " ms after the technician joined";
  EXPECT_GT(figures.answers, 0);
  EXPECT_LE(figures.longestAnswer, kMainThreadAnswer)
      << "the main thread took " << figures.longestAnswer.count() << " ms";
  EXPECT_GT(figures.peakResidentKiB, 0);
  EXPECT_LT(figures.peakResidentKiB, kPeakResidentLimitKiB)
      << "peak resident memory " << figures.peakResidentKiB << " KiB";
  EXPECT_EQ(figures.clientExit, std::optional<int>(0));
  // The unknown type was reported once, however many messages and rebuilds carried it.
  EXPECT_EQ(figures.unknownTypeReports, 1u);
  EXPECT_LT(figures.logBytes, 64u << 20) << "the log grew to " << figures.logBytes << " bytes";
}

}  // namespace
}  // namespace orvanta::test
