#include "client/logging/applogger/application_logger.h"

#include <atomic>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/manual_scheduler.h"

namespace orvanta {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> messages(const std::vector<LogEntry>& entries) {
  std::vector<std::string> result;
  for (const LogEntry& entry : entries)
    result.push_back(entry.message);
  return result;
}

class RecordingDelegate : public virtual LoggerDelegate {
 public:
  RecordingDelegate(LoggerVerbosity verbosity, LoggingCadence cadence)
      : verbosity_(verbosity), cadence_(cadence) {}
  LoggerVerbosity verbosity() const override { return verbosity_; }
  void setVerbosity(LoggerVerbosity verbosity) override { verbosity_ = verbosity; }
  LoggingCadence cadence() const override { return cadence_; }
  void setCadence(LoggingCadence cadence) { cadence_ = cadence; }

 private:
  std::atomic<LoggerVerbosity> verbosity_;
  std::atomic<LoggingCadence> cadence_;
};

// Per-entry output that records each call.
class EntryRecorder final : public RecordingDelegate, public LoggerOutputDelegate {
 public:
  using RecordingDelegate::RecordingDelegate;
  void callback(const LogEntry& entry) override {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
  }
  std::vector<std::string> received() const {
    std::lock_guard lock(mutex_);
    return messages(entries_);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

// Batch output that records each list it was handed.
class BatchRecorder final : public RecordingDelegate, public LoggerBatchOutputDelegate {
 public:
  using RecordingDelegate::RecordingDelegate;
  void batchCallback(std::vector<LogEntry> entries) override {
    std::lock_guard lock(mutex_);
    batches_.push_back(messages(entries));
  }
  std::vector<std::vector<std::string>> batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<std::string>> batches_;
};

class ApplicationLoggerTest : public ::testing::Test {
 protected:
  void logOneOfEachLevel() {
    for (LoggerVerbosity level : kAllLoggerVerbosities)
      logger_.log("Test", level, std::string(letter(level)));
  }

  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  ApplicationLogger logger_{5, scheduler_};
};

TEST_F(ApplicationLoggerTest, EachOutputReceivesTheLevelsItAdmitsWhenItsCadenceSays) {
  struct Case {
    LoggerVerbosity level;
    LoggingCadence cadence;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {LoggerVerbosity::status, LoggingCadence::immediate, {"S"}},
      {LoggerVerbosity::error, LoggingCadence::immediate, {"S", "F", "E"}},
      {LoggerVerbosity::trace, LoggingCadence::immediate, {"S", "F", "E", "W", "I", "D", "T"}},
      {LoggerVerbosity::status, LoggingCadence::periodic, {"S"}},
      {LoggerVerbosity::info, LoggingCadence::periodic, {"S", "F", "E", "W", "I"}},
      {LoggerVerbosity::debug, LoggingCadence::periodic, {"S", "F", "E", "W", "I", "D"}},
  };
  std::vector<std::shared_ptr<EntryRecorder>> outputs;
  for (const Case& c : cases) {
    outputs.push_back(std::make_shared<EntryRecorder>(c.level, c.cadence));
    logger_.addDelegate("output " + std::to_string(outputs.size()), outputs.back());
  }

  logOneOfEachLevel();
  logger_.waitForDeliveries();
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    bool immediate = cases[i].cadence == LoggingCadence::immediate;
    EXPECT_EQ(outputs[i]->received(), immediate ? cases[i].expected : std::vector<std::string>{}) << i;
  }

  logger_.flush();
  logger_.waitForDeliveries();
  for (std::size_t i = 0; i < outputs.size(); ++i)
    EXPECT_EQ(outputs[i]->received(), cases[i].expected) << i;
}

TEST_F(ApplicationLoggerTest, ALevelIsEnabledWhileSomeOutputAdmitsIt) {
  EXPECT_FALSE(logger_.isEnabled(LoggerVerbosity::error));
  auto periodic = std::make_shared<EntryRecorder>(LoggerVerbosity::warning, LoggingCadence::periodic);
  logger_.addDelegate("periodic", periodic);
  EXPECT_TRUE(logger_.isEnabled(LoggerVerbosity::error));
  EXPECT_TRUE(logger_.isEnabled(LoggerVerbosity::warning));
  EXPECT_FALSE(logger_.isEnabled(LoggerVerbosity::info));
  logger_.addDelegate("immediate",
                      std::make_shared<EntryRecorder>(LoggerVerbosity::debug, LoggingCadence::immediate));
  EXPECT_TRUE(logger_.isEnabled(LoggerVerbosity::debug));
  EXPECT_FALSE(logger_.isEnabled(LoggerVerbosity::trace));
  periodic->setVerbosity(LoggerVerbosity::trace);
  EXPECT_TRUE(logger_.isEnabled(LoggerVerbosity::trace));
  logger_.shutdown();
  EXPECT_FALSE(logger_.isEnabled(LoggerVerbosity::status));
}

TEST_F(ApplicationLoggerTest, BatchOutputsGetOneEntryListsImmediatelyAndEveryFlushPeriodically) {
  auto immediate = std::make_shared<BatchRecorder>(LoggerVerbosity::info, LoggingCadence::immediate);
  auto periodic = std::make_shared<BatchRecorder>(LoggerVerbosity::warning, LoggingCadence::periodic);
  logger_.addDelegate("immediate", immediate);
  logger_.addDelegate("periodic", periodic);

  logger_.info("first");
  logger_.debug("not admitted anywhere");
  logger_.error("second");
  logger_.flush();
  logger_.flush();
  logger_.debug("only debug");
  logger_.flush();
  logger_.waitForDeliveries();

  EXPECT_THAT(immediate->batches(), ElementsAre(ElementsAre("first"), ElementsAre("second")));
  EXPECT_THAT(periodic->batches(), ElementsAre(ElementsAre("second"), IsEmpty(), IsEmpty()));
}

// A batch output that is the last periodic output is handed the flushed list itself: every other output,
// before or after it, must still see each entry it admits.
TEST(ApplicationLoggerPeriodicTest, EveryPeriodicOutputGetsItsEntriesWhateverItsPlaceAmongTheOthers) {
  for (bool perEntryLast : {false, true}) {
    ApplicationLogger logger{5, std::make_shared<ManualScheduler>()};
    auto first = std::make_shared<BatchRecorder>(LoggerVerbosity::trace, LoggingCadence::periodic);
    auto perEntry = std::make_shared<EntryRecorder>(LoggerVerbosity::info, LoggingCadence::periodic);
    auto middle = std::make_shared<BatchRecorder>(LoggerVerbosity::error, LoggingCadence::periodic);
    logger.addDelegate("a", first);
    logger.addDelegate(perEntryLast ? "z" : "b", perEntry);
    logger.addDelegate("c", middle);

    for (int round = 0; round < 2; ++round) {
      for (LoggerVerbosity level : kAllLoggerVerbosities)
        logger.log("Test", level, std::string(letter(level)));
      logger.flush();
    }
    logger.waitForDeliveries();

    const std::vector<std::string> all = {"S", "F", "E", "W", "I", "D", "T"};
    const std::vector<std::string> upToError = {"S", "F", "E"};
    EXPECT_THAT(first->batches(), ElementsAre(all, all)) << perEntryLast;
    EXPECT_THAT(middle->batches(), ElementsAre(upToError, upToError)) << perEntryLast;
    EXPECT_EQ(perEntry->received(),
              (std::vector<std::string>{"S", "F", "E", "W", "I", "S", "F", "E", "W", "I"}))
        << perEntryLast;
  }
}

TEST_F(ApplicationLoggerTest, PeriodicPerEntryOutputIsNotCalledForAnEmptyFlush) {
  auto output = std::make_shared<EntryRecorder>(LoggerVerbosity::trace, LoggingCadence::periodic);
  logger_.addDelegate("periodic", output);
  logger_.flush();
  logger_.waitForDeliveries();
  EXPECT_THAT(output->received(), IsEmpty());

  logger_.info("a");
  logger_.trace("b");
  logger_.flush();
  logger_.waitForDeliveries();
  EXPECT_THAT(output->received(), ElementsAre("a", "b"));
}

TEST_F(ApplicationLoggerTest, EntriesLoggedWithoutOutputsAreDiscardedByTheNextFlush) {
  logger_.info("lost");
  logger_.flush();
  auto output = std::make_shared<BatchRecorder>(LoggerVerbosity::trace, LoggingCadence::periodic);
  logger_.addDelegate("late", output);
  logger_.flush();
  logger_.waitForDeliveries();
  EXPECT_THAT(output->batches(), ElementsAre(IsEmpty()));
}

TEST_F(ApplicationLoggerTest, RegisteringUnderAnExistingNameReleasesTheEarlierOutput) {
  auto first = std::make_shared<EntryRecorder>(LoggerVerbosity::trace, LoggingCadence::immediate);
  std::weak_ptr<EntryRecorder> firstWeak = first;
  logger_.addDelegate("File", std::move(first));
  auto second = std::make_shared<EntryRecorder>(LoggerVerbosity::trace, LoggingCadence::immediate);
  logger_.addDelegate("File", second);
  logger_.info("after");
  logger_.waitForDeliveries();

  EXPECT_TRUE(firstWeak.expired());
  EXPECT_THAT(second->received(), ElementsAre("after"));
}

TEST_F(ApplicationLoggerTest, CallbackOutputReceivesItsLevelsRightAwayAndNothingAtFlush) {
  std::mutex mutex;
  std::vector<LogEntry> received;
  logger_.addCallbackDelegate("CrashReport", LoggerVerbosity::error, [&](const LogEntry& entry) {
    std::lock_guard lock(mutex);
    received.push_back(entry);
  });
  logOneOfEachLevel();
  logger_.waitForDeliveries();
  {
    std::lock_guard lock(mutex);
    EXPECT_THAT(messages(received), ElementsAre("S", "F", "E"));
    EXPECT_EQ(received[2].component, "Test");
    EXPECT_EQ(received[2].verbosity, LoggerVerbosity::error);
  }
  logger_.flush();
  logger_.waitForDeliveries();
  std::lock_guard lock(mutex);
  EXPECT_EQ(received.size(), 3u);
}

TEST_F(ApplicationLoggerTest, TheTimerFlushesAndANewIntervalReplacesTheRunningTimer) {
  auto output = std::make_shared<BatchRecorder>(LoggerVerbosity::trace, LoggingCadence::periodic);
  logger_.addDelegate("periodic", output);
  // The timer queues the flush, which queues the delivery.
  auto advance = [&](std::chrono::milliseconds step) {
    scheduler_->advance(step);
    logger_.waitForDeliveries();
    logger_.waitForDeliveries();
  };

  logger_.info("one");
  advance(std::chrono::milliseconds(4999));
  EXPECT_THAT(output->batches(), IsEmpty());
  advance(std::chrono::milliseconds(1));
  EXPECT_THAT(output->batches(), ElementsAre(ElementsAre("one")));

  logger_.setFlushInterval(10);
  EXPECT_EQ(logger_.flushIntervalSeconds(), 10);
  logger_.info("two");
  advance(std::chrono::seconds(5));
  EXPECT_EQ(output->batches().size(), 1u) << "the 5 s timer was cancelled";
  advance(std::chrono::seconds(5));
  EXPECT_THAT(output->batches(), ElementsAre(ElementsAre("one"), ElementsAre("two")));

  logger_.cancelScheduledFlush();
  logger_.info("three");
  advance(std::chrono::seconds(60));
  EXPECT_EQ(output->batches().size(), 2u);
}

TEST_F(ApplicationLoggerTest, FlushThenShutdownDeliversEverythingAndLaterEntriesGoNowhere) {
  auto output = std::make_shared<EntryRecorder>(LoggerVerbosity::trace, LoggingCadence::periodic);
  std::weak_ptr<EntryRecorder> outputWeak = output;
  logger_.addDelegate("periodic", output);
  for (int i = 0; i < 100; ++i)
    logger_.info(std::to_string(i));
  logger_.flush();
  logger_.shutdown();

  EXPECT_EQ(output->received().size(), 100u);

  logger_.info("after shutdown");
  auto late = std::make_shared<EntryRecorder>(LoggerVerbosity::trace, LoggingCadence::periodic);
  logger_.addDelegate("late", late);
  logger_.flush();
  logger_.waitForDeliveries();
  EXPECT_EQ(output->received().size(), 100u);
  EXPECT_THAT(late->received(), IsEmpty());

  logger_.info("later");
  scheduler_->advance(std::chrono::seconds(60));
  logger_.waitForDeliveries();
  logger_.waitForDeliveries();
  EXPECT_THAT(late->received(), IsEmpty()) << "shutdown cancelled the timed flush";

  output.reset();
  EXPECT_TRUE(outputWeak.expired()) << "shutdown releases the outputs";
}

TEST_F(ApplicationLoggerTest, SwitchingToPeriodicDeliversTheStillBufferedEntriesAgain) {
  auto output = std::make_shared<EntryRecorder>(LoggerVerbosity::trace, LoggingCadence::immediate);
  logger_.addDelegate("switching", output);
  logger_.info("a");
  logger_.waitForDeliveries();
  output->setCadence(LoggingCadence::periodic);
  logger_.info("b");
  logger_.flush();
  logger_.waitForDeliveries();
  EXPECT_THAT(output->received(), ElementsAre("a", "a", "b"));
}

// A burst that fills a block of the buffer reaches the periodic outputs before its interval ends, so that it is
// written while the callers go on; the flush brings the rest, and nothing is lost or out of order.
TEST_F(ApplicationLoggerTest, ABurstThatFillsABlockGoesOutBeforeTheInterval) {
  auto output = std::make_shared<EntryRecorder>(LoggerVerbosity::trace, LoggingCadence::periodic);
  logger_.addDelegate("periodic", output);
  const std::string padding(200, '.');
  const int count = static_cast<int>(LogBlockPool::kBlockSize / padding.size()) + 10;
  for (int i = 0; i < count; ++i)
    logger_.info(std::to_string(i) + padding);
  logger_.waitForDeliveries();
  const auto early = output->received();
  EXPECT_FALSE(early.empty()) << "a full block waited for the interval";
  EXPECT_LT(early.size(), static_cast<std::size_t>(count));
  logger_.flush();
  logger_.waitForDeliveries();
  const auto all = output->received();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(all[static_cast<std::size_t>(i)], std::to_string(i) + padding);
}

TEST_F(ApplicationLoggerTest, ManyThreadsLoseNoEntryAndKeepEachThreadsOrder) {
  auto periodic = std::make_shared<EntryRecorder>(LoggerVerbosity::trace, LoggingCadence::periodic);
  auto immediate = std::make_shared<EntryRecorder>(LoggerVerbosity::trace, LoggingCadence::immediate);
  logger_.addDelegate("periodic", periodic);
  logger_.addDelegate("immediate", immediate);

  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  std::atomic<bool> done{false};
  std::thread flusher([&] {
    while (!done)
      logger_.flush();
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        logger_.info(std::to_string(t) + ":" + std::to_string(i));
    });
  }
  for (auto& thread : threads)
    thread.join();
  done = true;
  flusher.join();
  logger_.flush();
  logger_.waitForDeliveries();

  for (const auto& output : {periodic, immediate}) {
    auto received = output->received();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kThreads * kPerThread));
    std::vector<int> next(kThreads, 0);
    for (const std::string& message : received) {
      int thread = std::stoi(message.substr(0, message.find(':')));
      int index = std::stoi(message.substr(message.find(':') + 1));
      EXPECT_EQ(index, next[thread]) << message;
      next[thread] = index + 1;
    }
  }
}

TEST(ApplicationLoggerClockTest, EntriesAreStampedWithTheClockAtTheLogCall) {
  auto scheduler = std::make_shared<ManualScheduler>();
  std::atomic<double> seconds{100.0};
  ApplicationLogger logger(5, scheduler,
                           [&] { return LogTimestamp(std::chrono::duration<double>(seconds)); });
  std::vector<LogEntry> entries;
  logger.addCallbackDelegate("capture", LoggerVerbosity::trace,
                             [&](const LogEntry& entry) { entries.push_back(entry); });
  logger.warning("Socket Service", "one");
  seconds = 101.5;
  logger.log(LoggerVerbosity::debug, "two");
  logger.waitForDeliveries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (LogEntry{LogTimestamp(std::chrono::duration<double>(100.0)), "Socket Service",
                                  LoggerVerbosity::warning, "one"}));
  EXPECT_EQ(entries[1], (LogEntry{LogTimestamp(std::chrono::duration<double>(101.5)), "",
                                  LoggerVerbosity::debug, "two"}));
}

}  // namespace
}  // namespace orvanta
