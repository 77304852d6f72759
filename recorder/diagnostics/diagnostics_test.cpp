#include <atomic>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recorder/diagnostics/ov_developer_logger.h"
#include "recorder/diagnostics/work_item_guard.h"

namespace kestrix {
namespace {

struct Entry {
  std::string subsystem;
  std::string category;
  std::string line;
};

class CapturingSink final : public DeveloperLogSink {
 public:
  void write(std::string_view subsystem, std::string_view category, std::string_view line) override {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back({std::string(subsystem), std::string(category), std::string(line)});
  }
  std::vector<Entry> entries() {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_;
  }

 private:
  std::mutex lock_;
  std::vector<Entry> entries_;
};

TEST(WorkItemGuard, TurnsAnEscapingExceptionIntoAnError) {
  int runs = 0;
  EXPECT_FALSE(WorkItemGuard::perform([&] { ++runs; }).has_value());
  EXPECT_EQ(runs, 1);

  int before = 0;
  auto error = WorkItemGuard::perform([&] {
    before = 1;
    throw std::out_of_range("index 7");
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(before, 1);  // what ran before the exception stays done
  EXPECT_EQ(error->name, "std::out_of_range");
  EXPECT_EQ(error->localizedDescription(), "std::out_of_range: index 7");

  auto odd = WorkItemGuard::perform([] { throw 42; });
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->localizedDescription(), "int");
}

TEST(OVDeveloperLogTier, RawValuesMatchExactly) {
  EXPECT_EQ(developerLogTierFromRaw("rawsocket"), OVDeveloperLogTier::rawSocket);
  EXPECT_EQ(developerLogTierFromRaw("rawSocket"), std::nullopt);
  EXPECT_EQ(developerLogTierFromRaw("enhancedlogging"), OVDeveloperLogTier::enhancedlogging);
  EXPECT_EQ(linePrefix(OVDeveloperLogTier::webrtc), "[Webrtc]");
  std::vector<OVDeveloperLogTier> tiers = {OVDeveloperLogTier::webrtc, OVDeveloperLogTier::http,
                                           OVDeveloperLogTier::enhancedlogging,
                                           OVDeveloperLogTier::signalling, OVDeveloperLogTier::rawSocket};
  std::sort(tiers.begin(), tiers.end(), OVDeveloperLogTierOrder());
  EXPECT_EQ(tiers.front(), OVDeveloperLogTier::enhancedlogging);
  EXPECT_EQ(tiers.back(), OVDeveloperLogTier::webrtc);
}

TEST(OVDeveloperLogger, WritesOnlyTiersSwitchedOnWithTheThreadMarker) {
  auto sink = std::make_shared<CapturingSink>();
  OVDeveloperLogger logger(sink);
  logger.log(OVDeveloperLogTier::enhancedlogging, "nothing yet");
  EXPECT_TRUE(sink->entries().empty());

  logger.setDeveloperTiers({OVDeveloperLogTier::enhancedlogging});
  logger.log(OVDeveloperLogTier::http, "other tier");
  logger.log(OVDeveloperLogTier::enhancedlogging, "elementAtPosition .noValue");
  std::thread([&] { logger.log(OVDeveloperLogTier::enhancedlogging, "from a queue"); }).join();

  auto entries = sink->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].line, "\xF0\x9F\x94\xB4 [UI][EnhancedLogging] elementAtPosition .noValue");
  EXPECT_EQ(entries[0].category, "enhancedlogging");
  EXPECT_EQ(entries[0].subsystem, "com.kelvane.Kestrix");
  EXPECT_EQ(entries[1].line, "\xF0\x9F\x94\xB5 [BG][EnhancedLogging] from a queue");

  logger.setDeveloperTiers({});
  logger.log(OVDeveloperLogTier::enhancedlogging, "off again");
  EXPECT_EQ(sink->entries().size(), 2u);
}

TEST(OVDeveloperLogger, TiersMayChangeWhileOtherThreadsWrite) {
  auto sink = std::make_shared<CapturingSink>();
  OVDeveloperLogger logger(sink);
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    while (!stop)
      logger.log(OVDeveloperLogTier::enhancedlogging, "line");
  });
  for (int i = 0; i < 200; ++i)
    logger.setDeveloperTiers(i % 2 ? std::vector<OVDeveloperLogTier>{}
                                   : std::vector{OVDeveloperLogTier::enhancedlogging});
  stop = true;
  writer.join();
  for (const auto& entry : sink->entries())
    EXPECT_THAT(entry.line, testing::EndsWith("[EnhancedLogging] line"));
}

}  // namespace
}  // namespace kestrix
