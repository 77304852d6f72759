// The short form of the soak benchmark (bench/soak_bench.cpp): two minutes of a session with steady tiles and
// chat through the real program. Once the warm-up is over the client holds what a session needs (its chat
// history is bounded, tiles are sent and let go), so its resident memory at the end may exceed that after the
// warm-up by no more than the margin below.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/integration/demo_soak.h"

namespace orvanta::test {
namespace {

using namespace std::chrono_literals;

// Room for what a sanitizer build holds on to besides the client's own data (shadow pages, allocator caches),
// and far below what a queue of tiles or an unbounded transcript builds up in two minutes.
constexpr long kMarginKiB = 40 * 1024;

TEST(SoakTest, ResidentMemoryStaysFlatInASessionWithSteadyTilesAndChat) {
  // Freed memory goes back at once, so that the resident size says what the client holds.
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  ::setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=4").c_str(), 1);
  const auto root = std::filesystem::temp_directory_path() / ("soak-" + std::to_string(::getpid()));
  const auto figures = demo::runSoak(root, 40s, 80s);
  ASSERT_TRUE(figures.error.empty()) << figures.error;
  EXPECT_GT(figures.tileFrames, 100) << "the tiles were not steady";
  EXPECT_GT(figures.customerLinesArrived, 10) << "the chat was not steady";
  EXPECT_LE(figures.residentAtEndKiB, figures.residentAfterWarmUpKiB + kMarginKiB)
      << "resident " << figures.residentAfterWarmUpKiB << " KiB after warm-up, " << figures.residentAtEndKiB
      << " KiB at the end (peak " << figures.residentPeakKiB << " KiB)";
  EXPECT_EQ(figures.clientExit, std::optional<int>(0));
}

}  // namespace
}  // namespace orvanta::test
