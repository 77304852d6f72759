// A technician who floods the session with chat: 20,000 messages of 1 KB in one burst (every tenth of a type the
// client does not know), then a second technician joins. The real client (the demo build, windowed under a private
// Xvfb, so the chat views follow the transcript) must stay responsive while it works through them: the new
// technician's arrival is answered with a "fetch" of "permission_grants" once the client has decoded the flood
// (see kFetchAfterFlood), and the main thread keeps answering queued tasks (see kMainThreadAnswer). Its peak
// resident memory stays under a bound, and the unknown type is logged once, not once per message.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/integration/x11_test_support.h"
#include "tests/peer/backend_peer.h"
#include "tests/support/client_environment.h"

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

constexpr int kFloodMessages = 20000;
// The client's own peak resident memory after the flood, this build's sanitizers included. Before the chat
// history was bounded and views were handed only the newest model, 3,000 messages took a release build to
// 18.5 GB.
constexpr long kPeakResidentLimitKiB = 1536L * 1024;
// How long the main thread may take to answer a queued task while the client works through the flood. An
// optimised build answers within a second; unoptimised and under the sanitizers, on a machine shared with
// builds (load 5 to 16 on 8 cores), it answered within 1.8 to 3.2 s, mostly waiting for the sanitizer
// allocator's lock (which the decoding threads hold while they map memory) or for a processor; with the
// transcript's rows inserted rather than rebound and at load 19 to 27, within 1.2 to 6.8 s (nine runs). The
// bound leaves room for that and fails a main thread kept busy for longer.
constexpr auto kMainThreadAnswer = 8000ms;
// The new technician's arrival comes after the whole flood on the one socket. The network thread reads a chat
// message only as far as its event and channel and the chat loop parses it, so the arrival waits for the
// flood's bytes to be read and routed, not parsed: unoptimised and under the sanitizers, at load 19 to 27 on 8
// cores, the fetch came 3.3 to 5.3 s after the join (nine runs); parsed on the network thread (0.4 to 0.8 ms a
// message, 2.5 ms at that load) it came after 8 to 15 s and more. The bound leaves room for the load and fails
// a client that parses the flood before it routes the arrival.
constexpr auto kFetchAfterFlood = 12000ms;
constexpr const char* kChatLine = "still here after the flood";

Json getJson(const std::string& url) {
  platform::net::HttpRequest request;
  request.url = url;
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  auto call = platform::net::sendHttpRequest(
      std::move(request), [answer](platform::net::HttpResponse r) { answer->set_value(r.body); });
  if (future.wait_for(20s) != std::future_status::ready)
    return Json();
  return Json::parse(future.get(), nullptr, false);
}

// A field of /proc/<pid>/status in KiB ("VmHWM", "VmRSS"); -1 when unreadable.
long statusKiB(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

std::string randomDigits(int count) {
  std::random_device device;
  std::string digits;
  for (int i = 0; i < count; ++i)
    digits += static_cast<char>('0' + device() % 10);
  return digits;
}

TEST(ChatFloodTest, TheClientStaysResponsiveAndBoundedUnderAChatFlood) {
  const fs::path root = fs::temp_directory_path() / ("chat-flood-" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* folder : {"home", "config", "cache", "data", "shared", "runtime"})
    fs::create_directories(root / folder);
  fs::permissions(root / "runtime", fs::perms::owner_all);

  std::string error;
  XvfbServer xvfb;
  ASSERT_TRUE(xvfb.start(error)) << error;
  auto authority = makeTestAuthority();
  ASSERT_TRUE(authority);

  const std::string code = "1" + randomDigits(8);
  const std::string piece1 = randomDigits(32);
  const std::string piece2 = randomDigits(32);
  PeerProcess peer;
  PeerProcess::Options options;
  options.tlsDir = *authority;
  options.extraArguments = {
      "--key-pieces",       piece1 + "," + piece2,          "--technician-code",    code,
      "--technician-flood", std::to_string(kFloodMessages), "--technician-step-ms", "240000"};
  ASSERT_TRUE(peer.start(options));

  const fs::path configuration = root / "config" / "client.json";
  {
    const std::string api = peer.tlsUrl() + "/api";
    std::ofstream(configuration) << Json{{"APIBaseURL", api},
                                         {"EdgeAPIBaseURL", api},
                                         {"LiveAPIBaseURL", api},
                                         {"LiveEdgeAPIBaseURL", api},
                                         {"signatureKeyPiece1", piece1},
                                         {"signatureKeyPiece2", piece2},
                                         {"ExtraTrustAnchorsPEM", readFile(*authority + "/ca.pem")}}
                                        .dump();
  }
  fs::permissions(configuration, fs::perms::owner_read | fs::perms::owner_write);
  orvanta::test::useClientEnvironment(root);
  ::setenv("ORVANTA_CLIENT_CONFIG", configuration.c_str(), 1);

  // Windowed, so that the session window and its chat views follow the transcript.
  ChildProcess client;
  ASSERT_TRUE(client.start({ORVANTA_DEMO_CLIENT, "code=" + code, "confirmconsent=false", "unattended=true",
                            "fileLogsLevel=info", "consoleLogsLevel=off"},
                           /*withInput=*/true));
  const pid_t pid = client.pid();

  // The client's output is read all the time, not only while a ping waits: the demo build prints every chat
  // line its panes show (20,000 of a kilobyte here), and a pipe nobody reads would stop its main thread in the
  // write, which is the test's doing, not the client's.
  std::mutex outputLock;
  std::condition_variable outputChanged;
  std::set<std::string> pongs;  // guarded by outputLock
  std::atomic<bool> reading{true};
  std::thread reader([&] {
    while (reading) {
      auto line = client.readLine(1s);
      if (!line)
        continue;
      if (line->rfind("pong ", 0) == 0) {
        std::lock_guard guard(outputLock);
        pongs.insert(line->substr(5));
        outputChanged.notify_all();
      }
    }
  });
  auto stopReading = [&] {
    reading = false;
    if (reader.joinable())
      reader.join();
  };
  // Also when an assertion ends the test early.
  struct Finally {
    std::function<void()> run;
    ~Finally() { run(); }
  } joinReader{stopReading};

  // The main thread answers each queued task; the longest wait is kept.
  int pings = 0;
  auto longestPing = 0ms;
  auto ping = [&]() -> bool {
    const std::string tag = std::to_string(++pings);
    const auto sent = std::chrono::steady_clock::now();
    if (!client.writeLine("/ping " + tag))
      return false;
    std::unique_lock guard(outputLock);
    if (!outputChanged.wait_for(guard, 30s, [&] { return pongs.count(tag) > 0; }))
      return false;
    longestPing = std::max(longestPing, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - sent));
    return true;
  };

  // Until the flood went out, then on while the client works through it: its chat line is sent by the chat loop
  // after every message before it, so it reaches the technician once the whole flood was taken in.
  Json report;
  bool typed = false;
  long peakSeen = 0;
  const auto started = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < started + 300s) {
    report = getJson(peer.url() + "/technician/report");
    ASSERT_FALSE(client.waitExit(0s)) << "the client ended during the flood";
    if (!report.is_object()) {
      std::this_thread::sleep_for(100ms);
      continue;
    }
    if (report["flood"]["sentAt"].is_number()) {
      ASSERT_TRUE(ping()) << "the main thread did not answer";
      peakSeen = std::max(peakSeen, statusKiB(pid, "VmRSS"));
      if (!typed)
        typed = client.writeLine(kChatLine);
      if (!report["chat"]["client"].is_null())
        break;
    }
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(report.is_object() && !report["chat"]["client"].is_null())
      << "the client never worked through the flood: " << report.dump();
  EXPECT_EQ(report["chat"]["client"], kChatLine);
  const long peak = statusKiB(pid, "VmHWM");
  stopReading();
  getJson(peer.url() + "/technician/finish");
  const auto exit = client.waitExit(60s);
  if (!exit)
    client.stop();

  // The new technician was answered with a fetch of the grants soon after joining.
  const double viewerAt = report["flood"].value("viewerAt", 0.0);
  std::vector<double> after;
  for (const auto& at : report["flood"]["grantFetches"])
    if (at.get<double>() >= viewerAt)
      after.push_back(at.get<double>());
  ASSERT_FALSE(after.empty()) << report.dump();
  std::printf("fetch %.0f ms after the join, longest main-thread answer %lld ms, peak resident %ld KiB\n",
              after.front() - viewerAt, static_cast<long long>(longestPing.count()), peak);
  EXPECT_LE(after.front() - viewerAt, static_cast<double>(kFetchAfterFlood.count()))
      << "the fetch came " << after.front() - viewerAt << " ms after the technician joined";
  EXPECT_GT(pings, 0);
  EXPECT_LE(longestPing, kMainThreadAnswer) << "the main thread took " << longestPing.count() << " ms";
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, kPeakResidentLimitKiB)
      << "peak resident memory " << peak << " KiB (seen " << peakSeen << ")";

  // The unknown type was reported once, however many messages and rebuilds carried it.
  std::string log;
  std::uintmax_t logBytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto name = entry.path().filename().string();
    if (entry.is_regular_file() && name.ends_with("-" + std::to_string(pid) + ".log")) {
      logBytes += entry.file_size();
      log += readFile(entry.path().string());
    }
  }
  std::size_t skipped = 0;
  for (std::size_t at = log.find("userTypeString=bogus"); at != std::string::npos;
       at = log.find("userTypeString=bogus", at + 1))
    ++skipped;
  EXPECT_EQ(skipped, 1u);
  EXPECT_LT(logBytes, 64u << 20) << "the log grew to " << logBytes << " bytes";
  peer.stop();
  xvfb.stop();
  fs::remove_all(root);
}

}  // namespace
}  // namespace orvanta::test
