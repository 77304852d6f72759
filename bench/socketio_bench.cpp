// Acknowledged round trips (rate, median and 99th-percentile latency) and megabytes per second of binary
// events of the sizes screen tiles use, through the WebSocket transport of our Socket.IO client against the
// Node test peer; in each run the npm socket.io-client (bench/socketio_yardstick.js) does the same
// against the same peer. Every figure is the median of the runs (the first argument, 5 by default); a ratio
// line, the median of the runs' own ratios, follows each pair. Prints figures; asserts nothing.

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/peer/peer_process.h"

using namespace platform::socketio;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kWarmUpRoundTrips = 200;
constexpr size_t kBinaryBytesPerSize = 32 * 1024 * 1024;
const std::vector<size_t> kSizes = {16 * 1024, 256 * 1024, 1024 * 1024};

// One run's figures, ours or the yardstick's.
struct Run {
  double roundTripsPerSecond = 0;
  double medianMicros = 0;
  double p99Micros = 0;
  std::map<size_t, double> megabytesPerSecond;
  // CPU time the client process spent per megabyte sent (all its threads): the client's own cost, which
  // the throughput hides once the peer is the slower side.
  std::map<size_t, double> cpuMicrosPerMegabyte;
};

double processCpuMicros() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double percentile(const std::vector<double>& sorted, double fraction) {
  const auto at =
      std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
  return sorted[at];
}

bool ackOnce(SocketIoClient& client, const std::string& event, Json items) {
  std::promise<bool> done;
  auto future = done.get_future();
  client.emitWithAck(event, std::move(items), std::chrono::seconds(30),
                     [&done](const SocketAckResult& result) { done.set_value(result.answered()); });
  return future.get();
}

// Acknowledged round trips one after the other, each emitted from the previous one's callback on the handler
// queue, as application code on that queue chains requests (and as the npm client's await loop continues
// on its own event loop). A round trip's latency runs from the emit to its callback.
struct AckChain {
  SocketIoClient* client = nullptr;
  int left = 0;
  Clock::time_point sent;
  std::vector<double> latencies;
  std::promise<bool> done;

  void next() {
    if (left-- == 0) {
      done.set_value(true);
      return;
    }
    sent = Clock::now();
    client->emitWithAck(
        "bench-ack", Json::array(), std::chrono::seconds(30), [this](const SocketAckResult& result) {
          latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
          if (!result.answered()) {
            done.set_value(false);
            return;
          }
          next();
        });
  }
};

bool runOurs(SocketIoClient& client, orvanta::ThreadDispatchQueue& queue, Run& run) {
  for (int i = 0; i < kWarmUpRoundTrips; ++i)
    if (!ackOnce(client, "bench-ack", Json::array()))
      return false;
  AckChain chain;
  chain.client = &client;
  chain.left = kRoundTrips;
  chain.latencies.reserve(kRoundTrips);
  auto finished = chain.done.get_future();
  const auto start = Clock::now();
  queue.async([&chain] { chain.next(); });
  if (!finished.get())
    return false;
  run.roundTripsPerSecond = kRoundTrips / std::chrono::duration<double>(Clock::now() - start).count();
  auto& latencies = chain.latencies;
  std::sort(latencies.begin(), latencies.end());
  run.medianMicros = percentile(latencies, 0.5);
  run.p99Micros = percentile(latencies, 0.99);

  for (size_t size : kSizes) {
    const Json payload = Json::binary(Bytes(size, 7));
    const size_t events = std::max<size_t>(2, kBinaryBytesPerSize / size);
    if (!ackOnce(client, "bench-bin", Json::array({payload})))  // warm-up
      return false;
    // An emit takes its arguments, so each event needs its own copy of the payload: made before the clock
    // starts, as the npm client is handed the same buffer each time.
    std::vector<Json> items;
    items.reserve(events);
    for (size_t i = 0; i < events; ++i)
      items.push_back(Json::array({payload}));
    const auto begin = Clock::now();
    const double cpuBegin = processCpuMicros();
    for (size_t i = 0; i + 1 < events; ++i)
      client.emit("bench-bin", std::move(items[i]));
    // The last one waits: the server has then taken them all.
    if (!ackOnce(client, "bench-bin", std::move(items.back())))
      return false;
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    run.megabytesPerSecond[size] = static_cast<double>(events * size) / 1e6 / seconds;
    run.cpuMicrosPerMegabyte[size] =
        (processCpuMicros() - cpuBegin) / (static_cast<double>(events * size) / 1e6);
  }
  return true;
}

// Runs the yardstick once; false when node or socket.io-client is missing or the run failed.
bool runYardstick(const std::string& url, Run& run) {
  std::string command = "node '" + std::string(ORVANTA_SOURCE_DIR) + "/bench/socketio_yardstick.js' '" + url +
                        "' " + std::to_string(kRoundTrips) + " " + std::to_string(kBinaryBytesPerSize);
  for (size_t size : kSizes)
    command += " " + std::to_string(size);
  command += " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return false;
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe))
    output += buffer;
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  std::istringstream lines(output);
  std::string kind;
  size_t figures = 0;
  while (lines >> kind) {
    if (kind == "ack") {
      lines >> run.roundTripsPerSecond >> run.medianMicros >> run.p99Micros;
      ++figures;
    } else if (kind == "bin") {
      size_t size = 0;
      double rate = 0;
      double cpu = 0;
      lines >> size >> rate >> cpu;
      run.megabytesPerSecond[size] = rate;
      run.cpuMicrosPerMegabyte[size] = cpu;
      ++figures;
    }
  }
  return figures == 1 + kSizes.size();
}

// The pair's medians, and the middle of the runs' own ratios: each run's two figures were measured within
// seconds of each other, the medians up to a minute apart.
template <typename Field>
void printPair(const char* what,
               const char* unit,
               const std::vector<Run>& ours,
               const std::vector<Run>& theirs,
               Field field,
               bool lowerIsBetter) {
  std::vector<double> ourFigures;
  for (const auto& run : ours)
    ourFigures.push_back(field(run));
  std::printf("  %-28s orvanta %10.1f %-13s", what, median(ourFigures), unit);
  if (theirs.empty()) {
    std::printf("  npm: not measured\n");
    return;
  }
  std::vector<double> theirFigures;
  std::vector<double> ratios;
  for (size_t i = 0; i < theirs.size(); ++i) {
    const double their = field(theirs[i]);
    theirFigures.push_back(their);
    ratios.push_back(their > 0 ? field(ours[i]) / their : 0);
  }
  std::printf("  npm %10.1f %s\n", median(theirFigures), unit);
  std::printf("  %-28s ratio orvanta/npm %.2f%s\n", "", median(ratios),
              lowerIsBetter ? " (lower is better)" : "");
}

// The peer and the yardstick keep freed memory for reuse as our client does (glibc's trim threshold, read
// when each starts). Otherwise the peer gives back the buffers of each large message it reads and faults
// them in again for the next: it was then the slower side at 256 KiB and 1 MiB, and the throughput measured
// it, not the clients.
void keepFreedMemoryInChildren() {
  std::string tunables = "glibc.malloc.trim_threshold=67108864";
  if (const char* set = std::getenv("GLIBC_TUNABLES"); set && *set)
    tunables = std::string(set) + ":" + tunables;
  ::setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  keepFreedMemoryInChildren();
  orvanta::test::PeerProcess peer;
  if (!peer.start({})) {
    std::fprintf(stderr, "the Node test peer did not start\n");
    return 1;
  }
  orvanta::ThreadDispatchQueue queue{"Socket Handler Queue"};
  SocketIoOptions options;
  options.url = peer.url();
  options.forceWebsockets = true;
  options.handleQueue = [&queue](std::function<void()> work) { queue.async(std::move(work)); };
  auto client = SocketIoClient::create(options);
  std::promise<void> connected;
  client->on("connect", [&connected](const Json&, const SocketAckEmitter&) { connected.set_value(); });
  client->connect();
  if (connected.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::fprintf(stderr, "no connection to the peer\n");
    return 1;
  }

  // Ours and the yardstick take turns, so that load on a shared machine hits both alike, and the one that goes
  // first changes from turn to turn: the peer (one Node process for both) speeds up over its first hundreds of
  // megabytes, and whichever always went first would always meet it slower. An unmeasured turn of each comes
  // before the measured ones for the same reason.
  std::vector<Run> ours;
  std::vector<Run> theirs;
  bool yardstick = true;
  for (int r = -1; r < runs; ++r) {
    Run our;
    Run their;
    bool theirsMeasured = false;
    auto runTheirs = [&] {
      if (yardstick) {
        yardstick = runYardstick(peer.url(), their);
        theirsMeasured = yardstick;
      }
    };
    if (r % 2 != 0)
      runTheirs();
    if (!runOurs(*client, queue, our)) {
      if (r < 0)
        std::fprintf(stderr, "warm-up: an acknowledgement did not come\n");
      else
        std::fprintf(stderr, "run %d: an acknowledgement did not come\n", r + 1);
      return 1;
    }
    if (r % 2 == 0)
      runTheirs();
    if (r < 0)
      continue;
    ours.push_back(our);
    if (theirsMeasured)
      theirs.push_back(their);
    std::fprintf(stderr, "run %d of %d done\n", r + 1, runs);
  }
  client.reset();

  std::printf(
      "Socket.IO over WebSocket, median of %d runs; %d acknowledged round trips and %zu MiB of binary "
      "events per size in each run\n",
      runs, kRoundTrips, kBinaryBytesPerSize / (1024 * 1024));
  if (theirs.empty())
    std::printf("npm socket.io-client: not measured (npm ci in bench/ installs it)\n");
  printPair(
      "acknowledged round trips", "per s", ours, theirs, [](const Run& r) { return r.roundTripsPerSecond; },
      false);
  printPair(
      "round trip latency median", "us", ours, theirs, [](const Run& r) { return r.medianMicros; }, true);
  printPair(
      "round trip latency p99", "us", ours, theirs, [](const Run& r) { return r.p99Micros; }, true);
  for (size_t size : kSizes) {
    const std::string what = "binary " + std::to_string(size / 1024) + " KiB events";
    auto rate = [size](const Run& r) {
      auto found = r.megabytesPerSecond.find(size);
      return found == r.megabytesPerSecond.end() ? 0.0 : found->second;
    };
    printPair(what.c_str(), "MB/s", ours, theirs, rate, false);
    auto cpu = [size](const Run& r) {
      auto found = r.cpuMicrosPerMegabyte.find(size);
      return found == r.cpuMicrosPerMegabyte.end() ? 0.0 : found->second;
    };
    printPair("  client CPU per MB sent", "us", ours, theirs, cpu, true);
  }
  return 0;
}
