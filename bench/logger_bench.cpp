// Prints how many log calls per second the application logger takes from 1 and from 8 threads with a file
// output attached (flushed every 5 s, as in the client), and the same for spdlog's asynchronous file logger.
// "calls/s" counts the callers' time only; "end to end" also waits until every line is in the file.
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

void print(const char* name, int threads, Figures figures) {
  std::printf("%-28s %d thread%s  %12.0f calls/s  %12.0f calls/s end to end\n", name, threads,
              threads == 1 ? " " : "s", kCallsTotal / figures.callerSeconds,
              kCallsTotal / figures.endToEndSeconds);
}

}  // namespace

int main() {
  fs::path folder = fs::temp_directory_path() / ("orvanta-logger-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::printf("%d log calls per run\n", kCallsTotal);
  for (int threads : {1, 8}) {
    print("ApplicationLogger + file", threads, benchOrvanta(folder / "orvanta.log", threads));
    print("spdlog async file", threads, benchSpdlog(folder / "spdlog.log", threads));
  }
  fs::remove_all(folder);
  return 0;
}
