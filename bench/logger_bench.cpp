// Prints how many log calls per second the application logger takes from 1 and from 8 threads with a file
// output attached (flushed every 5 s, as in the client), and the same for spdlog's asynchronous file logger.
// "calls/s" counts the callers' time only; "end to end" also waits until every line is in the file. Each
// figure is the median of repeated runs (the first argument, 5 by default), the two loggers taking turns;
// a ratio line follows each pair. One thread is measured again beside twice as many busy threads as cores.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "client/logging/applogger/application_logger.h"
#include "client/logging/applogger/file_output_delegate.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCallsTotal = 800000;

struct Figures {
  double callerSeconds;
  double endToEndSeconds;
};

template <typename LogCall>
double runThreads(int threads, LogCall logCall) {
  int perThread = kCallsTotal / threads;
  std::vector<std::thread> workers;
  auto start = Clock::now();
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i)
        logCall(t, i);
    });
  }
  for (auto& worker : workers)
    worker.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

Figures benchOrvanta(const fs::path& file, int threads) {
  fs::remove(file);
  auto start = Clock::now();
  orvanta::ApplicationLogger logger(5);
  auto output =
      std::make_shared<orvanta::FileOutputDelegate>(file, orvanta::LogEntryFormatter::humanReadableTime());
  output->setVerbosity(orvanta::LoggerVerbosity::info);
  logger.addDelegate("File", output);
  double caller = runThreads(threads, [&](int t, int i) {
    logger.info("Bench Thread", "message number " + std::to_string(i) + " from thread " + std::to_string(t));
  });
  logger.flush();
  logger.shutdown();
  output->waitUntilWritten();
  return {caller, std::chrono::duration<double>(Clock::now() - start).count()};
}

Figures benchSpdlog(const fs::path& file, int threads) {
  fs::remove(file);
  auto start = Clock::now();
  spdlog::init_thread_pool(8192, 1);
  auto logger = spdlog::basic_logger_mt<spdlog::async_factory>("Bench Thread", file.string());
  logger->set_pattern("%H:%M:%S.%e: [%n] [%L] %v");
  double caller =
      runThreads(threads, [&](int t, int i) { logger->info("message number {} from thread {}", i, t); });
  logger.reset();
  spdlog::shutdown();  // joins the worker after it wrote every queued line
  return {caller, std::chrono::duration<double>(Clock::now() - start).count()};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Rates {
  double caller = 0;
  double endToEnd = 0;
};

Rates medianRates(const std::vector<Figures>& runs) {
  std::vector<double> caller;
  std::vector<double> endToEnd;
  for (const auto& figures : runs) {
    caller.push_back(kCallsTotal / figures.callerSeconds);
    endToEnd.push_back(kCallsTotal / figures.endToEndSeconds);
  }
  return {median(caller), median(endToEnd)};
}

void print(const char* name, int threads, Rates rates) {
  std::printf("%-28s %d thread%s  %12.0f calls/s  %12.0f calls/s end to end\n", name, threads,
              threads == 1 ? " " : "s", rates.caller, rates.endToEnd);
}

// Threads that only compute, as other programs on a loaded machine do, until destroyed.
class BusyThreads {
 public:
  explicit BusyThreads(unsigned count) {
    for (unsigned i = 0; i < count; ++i)
      threads_.emplace_back([this, i] {
        volatile unsigned long value = i;
        while (!stop_.load(std::memory_order_relaxed))
          value = value * 2862933555777941757ul + 3037000493ul;
      });
  }
  ~BusyThreads() {
    stop_ = true;
    for (auto& thread : threads_)
      thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  fs::path folder = fs::temp_directory_path() / ("orvanta-logger-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("%d log calls per run, median of %d runs\n", kCallsTotal, runs);
  struct Setting {
    int threads;
    unsigned busy;
  };
  // The last: one logging thread while twice as many threads as there are cores compute beside it.
  for (const Setting setting : {Setting{1, 0}, Setting{8, 0}, Setting{1, 2 * cores}}) {
    const int threads = setting.threads;
    std::vector<Figures> ours;
    std::vector<Figures> theirs;
    {
      BusyThreads busy(setting.busy);
      for (int r = 0; r < runs; ++r) {
        ours.push_back(benchOrvanta(folder / "orvanta.log", threads));
        theirs.push_back(benchSpdlog(folder / "spdlog.log", threads));
      }
    }
    const Rates a = medianRates(ours);
    const Rates b = medianRates(theirs);
    if (setting.busy > 0)
      std::printf("beside %u busy threads (%u cores):\n", setting.busy, cores);
    print("ApplicationLogger + file", threads, a);
    print("spdlog async file", threads, b);
    std::printf("%-28s %d thread%s  ratio %.2f             ratio %.2f end to end\n",
                "ApplicationLogger/spdlog", threads, threads == 1 ? " " : "s", a.caller / b.caller,
                a.endToEnd / b.endToEnd);
  }
  fs::remove_all(folder);
  return 0;
}
