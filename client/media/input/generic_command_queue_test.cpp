#include "client/media/input/generic_command_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/eventually.h"

namespace orvanta {
namespace {

// Records its start and end; the first one waits until the test lets it finish.
struct Recording final : ExecutableEvent {
  Recording(std::string name, std::vector<std::string>& log, std::mutex& lock, std::shared_future<void> gate)
      : name(std::move(name)), log(log), lock(lock), gate(std::move(gate)) {}
  void execute(OVIO&) override {
    {
      std::lock_guard<std::mutex> guard(lock);
      log.push_back(name + " start");
    }
    gate.wait();
    std::lock_guard<std::mutex> guard(lock);
    log.push_back(name + " end");
  }
  std::string name;
  std::vector<std::string>& log;
  std::mutex& lock;
  std::shared_future<void> gate;
};

TEST(GenericCommandQueueTest, CommandsRunOneAtATimeInArrivalOrder) {
  std::mutex lock;
  std::vector<std::string> log;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> opened;
  opened.set_value();
  std::atomic<int> done{0};
  GenericCommandQueue queue(std::make_shared<OVIO>(OVIO::Dependencies{}));
  queue.execute(std::make_shared<Recording>("shell", log, lock, gate), [&] { ++done; });
  queue.execute(std::make_shared<Recording>("text", log, lock, opened.get_future().share()), [&] { ++done; });
  auto snapshot = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return log;
  };
  ASSERT_TRUE(test::eventually([&] { return snapshot().size() == 1; }));
  EXPECT_EQ(snapshot(), std::vector<std::string>{"shell start"}) << "the text waits for the shell command";
  release.set_value();
  ASSERT_TRUE(test::eventually([&] { return done == 2; }));
  EXPECT_EQ(snapshot(), (std::vector<std::string>{"shell start", "shell end", "text start", "text end"}));
}

}  // namespace
}  // namespace orvanta
