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
// the sanitizer allocator's lock (which the decoding threads hold while they map memory) or for a processor.
// With the technician's messages shown (rows formatted as they are read, published messages added to the
// transcript in batches) and asked every 20 ms, it answered within 0.3 to 2.8 s at load 10 to 27 (nine runs).
// The bound leaves room for that and fails a main thread kept busy for longer.
constexpr auto kMainThreadAnswer = 8000ms;
// The new technician's arrival comes after the whole flood on the one socket, so the fetch that answers it waits
// for the flood's 20 MB to be encoded and sent by the peer and read and routed by the client (the chat loop
// parses it), not parsed. Unoptimised and under the sanitizers the fetch came 5.2 to 9.0 s after the join at
// load 10 to 15 on 8 cores and 11 to 17 s at load 19 to 27 (0.3 to 0.5 s after the peer had sent the last
// byte, at load 10 to 13). Earlier figures of this test (3.3 to 5.3 s) were of the first technician's fetch,
// which the peer only took in after sending the flood. The bound leaves room for the load and fails a client
// that answers the arrival long after it read the flood; the one-second answer is held by the benchmark over
// a release build.
constexpr auto kFetchAfterFlood = 30000ms;

TEST(ChatFloodTest, TheClientStaysResponsiveAndBoundedUnderAChatFlood) {
  const auto root = std::filesystem::temp_directory_path() / ("chat-flood-" + std::to_string(::getpid()));
  const auto figures = demo::runChatFlood(root, kFloodMessages);
  ASSERT_EQ(figures.error, "");
  EXPECT_EQ(figures.clientLine, demo::kChatFloodLine);
  ASSERT_TRUE(figures.fetchAfterJoinMs) << "the new technician was never answered with a fetch of the grants";
  std::printf(
      "fetch %.0f ms after the join (%.0f ms after the peer had sent it), longest main-thread answer %lld "
      "ms (%d answers), peak resident %ld KiB\n",
      *figures.fetchAfterJoinMs, figures.fetchAfterDrainMs.value_or(-1),
      static_cast<long long>(figures.longestAnswer.count()), figures.answers, figures.peakResidentKiB);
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
