// Prints how fast events go through one controller loop (asynchronous and synchronous dispatch) and how long
// an event takes from dispatchEvent to its reducer, beside the same figures for a bare mutex +
// condition-variable queue: the floor any loop thread pays. The loop runs twice: without its loop logger, and
// with it at the program's default levels (an info line per model change, model texts only at debug).
//
//   loop_bench [events]      (default 200000)

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "client/framework/controllers/controller_with_event_handlers.h"

namespace {

using Clock = std::chrono::steady_clock;

struct BenchModel {
  static constexpr std::string_view typeName = "BenchModel";
  long count = 0;
  std::string stateDescription() const { return std::to_string(count); }
  bool operator==(const BenchModel&) const = default;
};

struct BenchExternalEvent {
  static constexpr orvanta::EventCategory eventCategory = orvanta::EventCategory::external;
  struct Tick {
    Clock::time_point sent;
  };
  std::variant<Tick> value;
};

struct BenchEffect {
  struct Nothing {};
  std::variant<Nothing> value;
};

// Latencies are written by the loop thread and read after a synchronous barrier.
std::vector<double>* latencySink = nullptr;

class BenchController final : public orvanta::ControllerWithEventHandlers<BenchModel,
                                                                          orvanta::NoUserEvent,
                                                                          orvanta::NoEffectsFeedbackEvent,
                                                                          BenchExternalEvent,
                                                                          BenchEffect> {
 public:
  BenchController(ConstructionKey key, bool withLogger)
      : ControllerWithEventHandlers(key), withLogger_(withLogger) {}

 protected:
  bool enableLogger() const override { return withLogger_; }

  Result updateForExternalEvent(const BenchModel& model, const BenchExternalEvent& event) override {
    if (latencySink) {
      const auto& tick = std::get<BenchExternalEvent::Tick>(event.value);
      latencySink->push_back(std::chrono::duration<double, std::micro>(Clock::now() - tick.sent).count());
    }
    return Result::next(BenchModel{model.count + 1});
  }

 private:
  const bool withLogger_;
};

// The floor: one worker thread, one mutex, one condition variable, a deque of closures.
class BareQueue {
 public:
  BareQueue() : worker_([this] { run(); }) {}
  ~BareQueue() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopped_ = true;
    }
    wake_.notify_one();
    worker_.join();
  }
  void async(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }
  void sync(std::function<void()> task) {
    std::promise<void> done;
    async([&] {
      task();
      done.set_value();
    });
    done.get_future().wait();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      wake_.wait(guard, [this] { return stopped_ || !tasks_.empty(); });
      if (stopped_)
        return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      guard.unlock();
      task();
      guard.lock();
    }
  }
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopped_ = false;
  std::thread worker_;
};

struct Figures {
  double asyncPerSecond;
  double syncPerSecond;
  double latencyMedian;
  double latencyP99;
};

double perSecond(long events, Clock::duration elapsed) {
  return events / std::chrono::duration<double>(elapsed).count();
}

void percentiles(std::vector<double>& samples, Figures& figures) {
  std::sort(samples.begin(), samples.end());
  figures.latencyMedian = samples[samples.size() / 2];
  figures.latencyP99 = samples[samples.size() * 99 / 100];
}

Figures measureLoop(long events, bool withLogger) {
  Figures figures{};
  auto controller = orvanta::makeController<BenchController>(withLogger);
  auto tick = [] { return BenchExternalEvent{BenchExternalEvent::Tick{Clock::now()}}; };
  controller->dispatchEventSync(tick());  // the loop has started

  auto start = Clock::now();
  for (long i = 0; i < events; ++i)
    controller->dispatchEvent(tick());
  controller->dispatchEventSync(tick());
  figures.asyncPerSecond = perSecond(events, Clock::now() - start);

  const long syncEvents = events / 4;
  start = Clock::now();
  for (long i = 0; i < syncEvents; ++i)
    controller->dispatchEventSync(tick());
  figures.syncPerSecond = perSecond(syncEvents, Clock::now() - start);

  // Latency of a lone event: wait for each before sending the next, so no queue builds up.
  std::vector<double> samples;
  samples.reserve(syncEvents);
  latencySink = &samples;
  for (long i = 0; i < syncEvents; ++i) {
    std::promise<void> done;
    controller->dispatchEvent(tick(), [&] { done.set_value(); });
    done.get_future().wait();
  }
  latencySink = nullptr;
  percentiles(samples, figures);
  controller->stop();
  return figures;
}

Figures measureBareQueue(long events) {
  Figures figures{};
  BareQueue queue;
  long count = 0;
  std::vector<double> samples;
  auto task = [&](Clock::time_point sent, bool record) {
    return [&, sent, record] {
      if (record)
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      ++count;
    };
  };

  auto start = Clock::now();
  for (long i = 0; i < events; ++i)
    queue.async(task(Clock::now(), false));
  queue.sync([] {});
  figures.asyncPerSecond = perSecond(events, Clock::now() - start);

  const long syncEvents = events / 4;
  start = Clock::now();
  for (long i = 0; i < syncEvents; ++i)
    queue.sync(task(Clock::now(), false));
  figures.syncPerSecond = perSecond(syncEvents, Clock::now() - start);

  samples.reserve(syncEvents);
  for (long i = 0; i < syncEvents; ++i) {
    std::promise<void> done;
    auto inner = task(Clock::now(), true);
    queue.async([&, inner] {
      inner();
      done.set_value();
    });
    done.get_future().wait();
  }
  percentiles(samples, figures);
  return figures;
}

void print(const char* name, const Figures& f) {
  std::printf("%-22s %14.0f %14.0f %12.2f %12.2f\n", name, f.asyncPerSecond, f.syncPerSecond, f.latencyMedian,
              f.latencyP99);
}

}  // namespace

int main(int argc, char** argv) {
  long events = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
  if (events < 100)
    events = 100;
  std::printf("%ld events (sync and latency runs use a quarter of them)\n", events);
  std::printf("%-22s %14s %14s %12s %12s\n", "", "async ev/s", "sync ev/s", "lat p50 us", "lat p99 us");
  print("controller loop", measureLoop(events, false));
  print("loop with its logger", measureLoop(events, true));
  print("mutex+condvar floor", measureBareQueue(events));
  return 0;
}
