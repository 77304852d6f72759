// Round trips per second (emit with acknowledgement) and megabytes per second of binary events through the
// WebSocket transport of our Socket.IO client, against the Node test peer; then the npm socket.io-client
// doing the same against the same peer, as the yardstick. Prints figures; asserts nothing.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/peer/peer_process.h"

using namespace platform::socketio;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kBinaryEvents = 200;
constexpr size_t kBinarySize = 256 * 1024;

bool ackOnce(SocketIoClient& client, const std::string& event, Json items) {
  std::promise<bool> done;
  auto future = done.get_future();
  client.emitWithAck(event, std::move(items), std::chrono::seconds(30),
                     [&done](const SocketAckResult& result) { done.set_value(result.answered()); });
  return future.get();
}

}  // namespace

int main() {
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

  auto start = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i)
    if (!ackOnce(*client, "bench-ack", Json::array())) {
      std::fprintf(stderr, "round trip %d got no ack\n", i);
      return 1;
    }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("orvanta socketio: %.0f round trips/s\n", kRoundTrips / seconds);

  const Json payload = Json::binary(Bytes(kBinarySize, 7));
  start = Clock::now();
  for (int i = 0; i < kBinaryEvents - 1; ++i)
    client->emit("bench-bin", Json::array({payload}));
  ackOnce(*client, "bench-bin", Json::array({payload}));
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("orvanta socketio: %.1f MB/s binary\n", kBinaryEvents * kBinarySize / 1e6 / seconds);
  std::fflush(stdout);
  client.reset();

  // The yardstick resolves socket.io-client from bench/node_modules, next to its script.
  const std::string script = std::string(ORVANTA_SOURCE_DIR) + "/bench/socketio_yardstick.js";
  std::vector<std::string> args = {"node",
                                   script,
                                   peer.url(),
                                   std::to_string(kRoundTrips),
                                   std::to_string(kBinaryEvents),
                                   std::to_string(kBinarySize)};
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 1;
  if (posix_spawnp(&pid, "node", nullptr, nullptr, argv.data(), environ) == 0)
    waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::printf("npm socket.io-client: not measured (npm ci in bench/ installs it)\n");
  return 0;
}
