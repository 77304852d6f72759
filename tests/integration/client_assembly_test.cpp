// The built support client as a person meets it: the real program joins a session of the Node peer (REST over
// HTTPS with the test authority, the session's Socket.IO namespace) on a private Xvfb and a private session
// bus, and the test plays the technician through the peer's control paths. Each test checks a piece that only
// the program's own composition puts in place.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include <turbojpeg.h>

#include "base/base64.h"
#include "base/thread_dispatch_queue.h"
#include "client/ipc/the_inter_process_communication_service.h"
#include "platform/ipc/bus.h"
#include "platform/net/http_client.h"
#include "tests/integration/keyring_daemon.h"
#include "tests/integration/x11_test_support.h"
#include "tests/integration/x11_test_windows.h"
#include "tests/integration/xorg_dummy_server.h"
#include "tests/peer/backend_peer.h"
#include "tests/support/client_environment.h"
#include "tests/support/random_hex.h"

// Last: Xlib defines macros (None, Status) that clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

constexpr const char* kTechnician = "tech-1";
constexpr const char* kTechnicianName = "Ada Technician";
// A band of the window in the brand's colour (a header or a button), in pixels.
constexpr int kBrandBandPixels = 2000;
// The user field of the proxy prompt, from the prompt's top.
constexpr int kPromptUserFieldY = 128;

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string httpCall(const std::string& method, const std::string& url, std::string body = {}) {
  platform::net::HttpRequest request;
  request.method = method;
  request.url = url;
  request.body = std::move(body);
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  auto call = platform::net::sendHttpRequest(
      std::move(request), [answer](platform::net::HttpResponse r) { answer->set_value(r.body); });
  if (future.wait_for(30s) != std::future_status::ready)
    return {};
  return future.get();
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition())
      return true;
    std::this_thread::sleep_for(100ms);
  }
  return condition();
}

struct Rgb {
  int red = -1;
  int green = -1;
  int blue = -1;
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
  return out << "rgb(" << colour.red << "," << colour.green << "," << colour.blue << ")";
}

// Near enough for a colour that went through JPEG.
bool near(const Rgb& a, const Rgb& b, int tolerance = 40) {
  return a.red >= 0 && b.red >= 0 && std::abs(a.red - b.red) <= tolerance &&
         std::abs(a.green - b.green) <= tolerance && std::abs(a.blue - b.blue) <= tolerance;
}

// The pixel the X server shows at a place of the root window.
Rgb screenPixel(int x, int y) {
  Rgb colour;
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return colour;
  if (XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap)) {
    const unsigned long pixel = XGetPixel(image, 0, 0);
    colour = {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
              static_cast<int>(pixel & 0xff)};
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return colour;
}

// How many pixels of a rectangle of the screen are near a colour.
int pixelsNear(const XWindowInfo& area, const Rgb& colour) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return 0;
  // Only what lies on the screen: the server refuses a rectangle that reaches past it.
  const int left = std::max(0, area.x);
  const int top = std::max(0, area.y);
  const int width = std::min(area.x + area.width, DisplayWidth(display, DefaultScreen(display))) - left;
  const int height = std::min(area.y + area.height, DisplayHeight(display, DefaultScreen(display))) - top;
  int count = 0;
  XImage* image = width > 0 && height > 0 ? XGetImage(display, DefaultRootWindow(display), left, top, width,
                                                      height, AllPlanes, ZPixmap)
                                          : nullptr;
  if (image) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const Rgb seen{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                       static_cast<int>(pixel & 0xff)};
        if (near(seen, colour, 8))
          ++count;
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return count;
}

// The pixel at (x, y) of a JPEG picture.
Rgb jpegPixel(const std::vector<uint8_t>& jpeg, int x, int y) {
  Rgb colour;
  tjhandle handle = tjInitDecompress();
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colourspace = 0;
  if (handle &&
      tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace) ==
          0 &&
      x >= 0 && y >= 0 && x < width && y < height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), pixels.data(), width, 0, height, TJPF_RGB, 0) == 0) {
      const size_t at = (static_cast<size_t>(y) * width + x) * 3;
      colour = {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
  }
  if (handle)
    tjDestroy(handle);
  return colour;
}

// One client run against the peer: the files of its home, the process and its log.
class ClientAssemblyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    root_ = fs::path(cache ? cache : fs::temp_directory_path().string()) /
            ("client-assembly-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* folder : {"home", "config", "cache", "data", "shared", "runtime", "secrets"})
      fs::create_directories(root_ / folder);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    fs::permissions(root_ / "secrets", fs::perms::owner_all);
    orvanta::test::useClientEnvironment(root_);

    std::string error;
    if (realModes_)
      ASSERT_TRUE(xorg_.start(error, "orvanta-xorg-assembly")) << error;
    else
      ASSERT_TRUE(xvfb_.start(error)) << error;
    ASSERT_TRUE(peer_.start()) << "the Node peer did not start";
    code_ = std::to_string(100000000 + std::random_device()() % 899999999);
    sessionId_ = "s-" + randomHex(6);
    hostToken_ = "HT-" + randomHex(12);

    // The client configuration: the peer's addresses, the test key pieces, the test authority, and a private
    // folder for what a root run stores.
    const fs::path configuration = root_ / "config" / "client.json";
    const std::string api = peer_.baseUrl();
    std::ofstream(configuration) << Json{
        {"APIBaseURL", api},
        {"EdgeAPIBaseURL", api},
        {"LiveAPIBaseURL", api},
        {"LiveEdgeAPIBaseURL", api},
        {"signatureKeyPiece1", kTestKeyPiece1},
        {"signatureKeyPiece2", kTestKeyPiece2},
        {"RootSecretsFolder", (root_ / "secrets").string()},
        {"ExtraTrustAnchorsPEM", peer_.caPem()},
        {"UsedInTarsel", agentsCopy_}}.dump();
    fs::permissions(configuration, fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("ORVANTA_CLIENT_CONFIG", configuration.c_str(), 1);

    scriptNamespace();
  }

  void TearDown() override {
    for (auto& client : clients_)
      client->stop();
    for (auto& window : windows_)
      window->stop();
    peer_.process().stop();
    xvfb_.stop();
    xorg_.stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string nsp() const { return "/" + sessionId_; }

  // The session's namespace takes tiles (no WebRTC) and lists the technician.
  void scriptNamespace() {
    control(
        "POST", "/session/script",
        Json{{"nsp", nsp()},
             {"subscribeAnswers",
              {{"streamsettings", Json::array({nullptr,
                                               {{"options", {{"syncmode", "full"}}},
                                                {"sharedData", {{"webrtcEligible", {{"value", 0}}}}}}})}}}});
  }

  // The discovery's and the stream start's answers for this run's code, each queued once per run.
  void scriptSession(const Json& branding = nullptr) {
    Json features = {{"screenshot", true},
                     {"privacycurtain", true},
                     {"auto_close_file_retention", ""},
                     {"laserpointer", true},
                     {"chat", true},
                     {"filetransfer", "full"},
                     {"remotecontrol", true},
                     {"show_license_agreement", false},
                     {"focusonchat", false},
                     {"record_opt_out_allowed", false}};
    Json discovery = {
        {"pin", std::stoll(code_)},
        {"sessionfeatures", features},
        {"settings", {{"startwithrc", false}, {"recording", false}}},
        {"summaryEnabled", false},
        {"validation",
         {{"enabled", false},
          {"eku_filter", ""},
          {"private_key_filter", false},
          {"issuing_certificate2", ""},
          {"issuing_certificate3", ""},
          {"reject_expired_date", false}}},
        {"servers", {{"support", {{"endpoint", peer_.process().tlsUrl()}}}}},
        {"hostAuthToken", hostToken_},
        {"id", sessionId_},
        {"OrganizationId", 1},
        {"userDescription", kTechnicianName},
    };
    if (!branding.is_null())
      discovery["branding"] = branding;
    peer_.script(
        {{"route", "support/connectsecure"}, {"status", 200}, {"secure", true}, {"json", discovery}});
    Json support = {
        {"message", nullptr},
        {"settings", {{"recording", false}}},
        {"meeting_start_time", 0},
        {"hostAuthToken", hostToken_},
        {"userDescription", kTechnicianName},
        {"config",
         {{"sessionfeatures",
           {{"auto_close_duration", 0},
            {"filetransfer", "full"},
            {"auto_close_file_retention", "keep"},
            {"select_screen_policy", "agent"},
            {"remotecontrol", true},
            {"chat", true},
            {"focusonchat", false},
            {"laserpointer", true},
            {"privacycurtain", true},
            {"recording_options_enabled", 0}}}}},
    };
    peer_.script({{"route", "startSupportStream"}, {"status", 200}, {"json", support}});
  }

  // Starts the client with the session code and waits until it joined the session's namespace. With
  // `codeFile`, the code is not on the command line: the file is the client's standard input, as the relaunch
  // units hand it over.
  ChildProcess& startClient(std::vector<std::string> extra = {},
                            bool waitForJoin = true,
                            const std::optional<fs::path>& codeFile = std::nullopt) {
    std::vector<std::string> argv = {ORVANTA_CLIENT_PROGRAM, codeFile ? "codefd=0" : "code=" + code_,
                                     "confirmconsent=false", "unattended=true",
                                     "fileLogsLevel=debug",  "consoleLogsLevel=off"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    clients_.push_back(std::make_unique<ChildProcess>());
    auto& client = *clients_.back();
    EXPECT_TRUE(codeFile ? client.startReadingFrom(argv, codeFile->string()) : client.start(argv));
    if (waitForJoin) {
      EXPECT_TRUE(waitUntil([&] { return !events("child-connect").empty(); }, 90s))
          << "the client never joined";
    }
    return client;
  }

  std::string control(const std::string& method, const std::string& path, const Json& body = Json()) {
    return httpCall(method, peer_.process().url() + path, body.is_null() ? std::string() : body.dump());
  }

  // What the session's namespace received, binary arguments as their sizes (or their bytes in Base64).
  Json log(const std::string& binary = "sizes") {
    auto text = control("GET", "/session/log?nsp=" + nsp() + "&binary=" + binary);
    auto parsed = Json::parse(text, nullptr, false);
    return parsed.is_array() ? parsed : Json::array();
  }

  std::vector<Json> events(const std::string& name, const std::string& binary = "sizes") {
    std::vector<Json> found;
    for (const auto& entry : log(binary))
      if (entry.value("event", "") == name)
        found.push_back(entry);
    return found;
  }

  // The request-sets the client made on a channel, in order.
  std::vector<Json> requestSets(const std::string& channel, const std::string& binary = "sizes") {
    std::vector<Json> found;
    for (const auto& entry : events("request-set", binary))
      if (entry["args"].is_array() && !entry["args"].empty() && entry["args"][0] == channel)
        found.push_back(entry);
    return found;
  }

  // The technician publishes an item on a channel of the room.
  void publish(const std::string& channel, const Json& item, const std::string& key) {
    control("POST", "/session/emit", Json{{"nsp", nsp()}, {"event", "pub"}, {"args", {channel, item, key}}});
  }

  // The technician enters the room once the client has subscribed to its viewers: the room's answer to that
  // subscription lists no viewer, and a technician published before it was taken as gone again by it (the
  // client then started no feature the technician was granted).
  void technicianJoins() {
    EXPECT_TRUE(waitUntil([&] {
      for (const auto& entry : events("child-subscribe"))
        if (entry["args"].is_array() && !entry["args"].empty() && entry["args"][0] == "viewers")
          return true;
      return false;
    })) << "the client never subscribed to the viewers";
    publish("viewers", {{"value", {{"cid", kTechnician}, {"name", kTechnicianName}}}}, kTechnician);
  }

  // The technician asks for a permission; the unattended client grants it, and the room confirms the grant.
  void grant(const std::string& operation,
             const std::string& channel,
             const Json& request,
             const std::string& key = kTechnician) {
    publish(channel, request, key);
    ASSERT_TRUE(waitUntil([&] {
      for (const auto& command : events("command")) {
        const auto& args = command["args"];
        if (args.is_array() && args.size() >= 3 && args[0] == "permission_grants" && args[1] == "grant" &&
            args[2].is_object() && args[2].value("operation", "") == operation)
          return true;
      }
      return false;
    })) << "no grant of "
        << operation;
    publish("permission_grants", {{"value", {{operation, 1}}}}, kTechnician);
  }

  // The grant, then the client's remote control running: the technician's input that comes before that is
  // not carried out, and the room's confirmation reaches the remote-control loop only through the session's.
  void grantRemoteControl() {
    ASSERT_NO_FATAL_FAILURE(
        grant("remote-control", "permission_requests",
              {{"value", "remote-control"}, {"s", kTechnician}, {"ts", nowMilliseconds()}}));
    ASSERT_TRUE(waitForLog(*clients_.back(), "RemoteControlEffectsFeedbackEvent.DidStart) -> started: true"))
        << "the client's remote control never started; what its session and remote-control loops logged:\n"
        << logLinesWith(clientLog(*clients_.back()),
                        {"ermission", "RemoteControl", "SessionE", "Session Controller", "Streaming"});
  }

  // The lines of a log that name one of the words, at most the last 200.
  static std::string logLinesWith(const std::string& text, const std::vector<std::string>& words) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos)
        end = text.size();
      const std::string line = text.substr(start, end - start);
      for (const auto& word : words)
        if (line.find(word) != std::string::npos) {
          lines.push_back(line.substr(0, 400));
          break;
        }
      start = end + 1;
    }
    std::string shown;
    for (size_t i = lines.size() > 200 ? lines.size() - 200 : 0; i < lines.size(); ++i)
      shown += lines[i] + "\n";
    return shown;
  }

  static int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // The log file of a client run.
  std::string clientLog(const ChildProcess& client) const {
    const std::string suffix = "-" + std::to_string(client.pid()) + ".log";
    std::error_code error;
    for (fs::recursive_directory_iterator it(root_ / "shared", error), end; !error && it != end;
         it.increment(error)) {
      const auto name = it->path().filename().string();
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return fileText(it->path());
    }
    return {};
  }

  bool waitForLog(const ChildProcess& client, const std::string& text, std::chrono::seconds timeout = 60s) {
    return waitUntil([&] { return clientLog(client).find(text) != std::string::npos; }, timeout);
  }

  // The tile frames the technician received, with the peer's time of each.
  std::vector<int64_t> tileFrameTimes() {
    std::vector<int64_t> times;
    for (const auto& entry : requestSets("tiles_binary"))
      times.push_back(entry.value("at", int64_t{0}));
    return times;
  }

  // The colour at (x, y) of the shared display as the newest tile there shows it to the technician, among the
  // tile frames from the `from`-th on.
  Rgb tilePixel(int x, int y, size_t from = 0) {
    const auto frames = requestSets("tiles_binary", "base64");
    for (auto frame = frames.rbegin(); frame != frames.rend() && frame < frames.rend() - from; ++frame) {
      const Json& args = (*frame)["args"];
      if (args.size() < 2 || !args[1].is_array() || args[1].empty() || !args[1][0].is_object())
        continue;
      for (const auto& [key, tile] : args[1][0].items()) {
        const int left = tile.value("x", 0);
        const int top = tile.value("y", 0);
        if (x < left || y < top || x >= left + tile.value("w", 0) || y >= top + tile.value("h", 0))
          continue;
        const auto raw = tile.contains("raw") ? tile["raw"].value("base64", "") : std::string();
        if (auto jpeg = base64Decode(raw))
          return jpegPixel(*jpeg, x - left, y - top);
      }
    }
    return {};
  }

  // The display lists of the room settings the technician received, in order.
  std::vector<Json> roomDisplays() {
    std::vector<Json> lists;
    for (const auto& entry : requestSets("roomsettings")) {
      const Json& args = entry["args"];
      if (args.size() >= 2 && args[1].is_array() && !args[1].empty() && args[1][0].is_object() &&
          args[1][0].contains("displays"))
        lists.push_back(args[1][0]["displays"]);
    }
    return lists;
  }

  // Opens one of the test's windows (client_assembly_window) and waits until it is shown.
  ChildProcess& openWindow(const std::vector<int>& place, const std::string& mode) {
    std::vector<std::string> argv = {ORVANTA_ASSEMBLY_WINDOW};
    for (int number : place)
      argv.push_back(std::to_string(number));
    argv.push_back(mode);
    windows_.push_back(std::make_unique<ChildProcess>());
    auto& window = *windows_.back();
    EXPECT_TRUE(window.start(argv, true));
    EXPECT_TRUE(waitForLine(window, "ready")) << "the window " << mode << " was never shown";
    return window;
  }

  static bool waitForLine(ChildProcess& process, const std::string& wanted) {
    while (auto line = process.readLine(60s))
      if (*line == wanted)
        return true;
    return false;
  }

  // A client window, shown, that lies exactly on the given rectangle.
  bool clientWindowCovers(long pid, int x, int y, int width, int height) {
    for (const auto& window : topLevelWindows())
      if (window.pid == pid && window.viewable && window.x == x && window.y == y && window.width == width &&
          window.height == height)
        return true;
    return false;
  }

  bool realModes_ = false;   // Xorg with the dummy driver instead of Xvfb: outputs that really switch on
  bool agentsCopy_ = false;  // the copy of the client the agent carries and starts
  fs::path root_;
  XvfbServer xvfb_;
  XorgDummyServer xorg_;
  std::vector<std::unique_ptr<ChildProcess>> windows_;
  BackendPeer peer_;
  std::string code_;
  std::string sessionId_;
  std::string hostToken_;
  std::vector<std::unique_ptr<ChildProcess>> clients_;
};

// On an X server whose outputs really switch on, as a plugged-in monitor does.
class ClientAssemblyMonitorsTest : public ClientAssemblyTest {
 protected:
  ClientAssemblyMonitorsTest() { realModes_ = true; }

  // A monitor of 1280 x 1024 switched on to the right of the first one.
  void plugInSecondMonitor() {
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"xrandr", "--addmode", "DUMMY1", "1280x1024"},
          std::vector<std::string>{"xrandr", "--output", "DUMMY1", "--mode", "1280x1024", "--right-of",
                                   "DUMMY0"}}) {
      const auto result = runCommand(argv);
      ASSERT_TRUE(result.exited && result.status == 0) << result.output;
    }
  }
};

// The copy of the client that the agent carries, started by this process as the agent starts it; this process
// plays the agent on the private session bus.
class ClientAssemblyAgentTest : public ClientAssemblyTest {
 protected:
  ClientAssemblyAgentTest() { agentsCopy_ = true; }

  void SetUp() override {
    ClientAssemblyTest::SetUp();
    auto opened = platform::ipc::openSessionBus();
    ASSERT_TRUE(opened) << opened.error().message;
    bus_ = *std::move(opened);
    agent_ = std::make_shared<TheInterProcessCommunicationService>(
        bus_, agentQueue_->executor(), InterProcessSenderCheck::forAgent(), "OrvantaTarsel");
    agent_->subscribe(InterProcessMessageName::sessionStateResponse,
                      [this](const InterProcessPayload& payload) {
                        {
                          std::lock_guard lock(answersLock_);
                          answers_.push_back(payload);
                        }
                        answered_.notify_all();
                      });
  }

  void TearDown() override {
    agent_.reset();
    agentQueue_->stop();
    ClientAssemblyTest::TearDown();
  }

  // Asks the client for its session state, as the agent's poll does, and waits for the answer.
  std::optional<InterProcessPayload> askSessionState(std::chrono::seconds timeout = 30s) {
    std::unique_lock lock(answersLock_);
    const size_t before = answers_.size();
    lock.unlock();
    agent_->post(InterProcessMessageName::sessionStateRequest, {});
    lock.lock();
    if (!answered_.wait_for(lock, timeout, [&] { return answers_.size() > before; }))
      return std::nullopt;
    return answers_.back();
  }

  static bool flag(const InterProcessPayload& payload, const std::string& key) {
    const auto found = payload.find(key);
    return found != payload.end() && std::get_if<bool>(&found->second) && std::get<bool>(found->second);
  }

  std::shared_ptr<platform::ipc::Bus> bus_;
  std::shared_ptr<ThreadDispatchQueue> agentQueue_ = std::make_shared<ThreadDispatchQueue>("Agent stand-in");
  std::shared_ptr<TheInterProcessCommunicationService> agent_;
  std::mutex answersLock_;
  std::condition_variable answered_;
  std::vector<InterProcessPayload> answers_;
};

TEST_F(ClientAssemblyTest, ABrandedSessionTitlesAndColoursTheWindowAndTheNextStartShowsTheCachedBrand) {
  const std::string brandName = "Acme Help " + randomHex(3);
  const Rgb brand{0xc0, 0x20, 0x8a};
  scriptSession({{"app_name", brandName},
                 {"branding_data",
                  {{"colors", Json::array({{{"name", "brand"}, {"value", "#c0208a"}},
                                           {{"name", "accent"}, {"value", "#20a0c0"}}})},
                   {"logo", ""}}}});
  auto& client = startClient();
  // The client's window with the brand's name, once it shows a band of the brand's colour.
  auto branded = [&](long pid) {
    std::optional<XWindowInfo> found;
    const bool shown = waitUntil([&] {
      for (const auto& window : topLevelWindows())
        if (window.viewable && window.title == brandName && window.pid == pid) {
          found = window;
          if (pixelsNear(window, brand) >= kBrandBandPixels)
            return true;
        }
      return false;
    });
    EXPECT_TRUE(found.has_value()) << "no window titled " << brandName;
    if (found)
      EXPECT_TRUE(shown) << "the window shows " << pixelsNear(*found, brand)
                         << " pixels of the brand's colour";
  };
  branded(client.pid());
  ASSERT_TRUE(waitForLog(client, "Changing branding colors: #c0208a, #20a0c0"));
  ::kill(client.pid(), SIGTERM);
  ASSERT_TRUE(client.waitExit(30s).has_value());

  // The next start, without a session: the first window already carries the brand.
  ChildProcess next;
  std::vector<std::string> argv = {ORVANTA_CLIENT_PROGRAM, "fileLogsLevel=debug", "consoleLogsLevel=off"};
  if (::geteuid() == 0)
    argv.push_back("-service");  // a root run outside the agent ends without a code
  ASSERT_TRUE(next.start(argv));
  branded(next.pid());
  next.stop();
}

TEST_F(ClientAssemblyTest, AClientRelaunchedByAUnitJoinsWithTheCodeFromItsPrivateFile) {
  scriptSession();
  const auto codeFile = root_ / "launchonlogin.code";
  {
    std::ofstream out(codeFile);
    out << code_ << "\n";
  }
  fs::permissions(codeFile, fs::perms::owner_read | fs::perms::owner_write);
  auto& client = startClient({"onBootLaunched=true"}, true, codeFile);
  // The code is in no argument another user could read.
  std::ifstream commandLine("/proc/" + std::to_string(client.pid()) + "/cmdline");
  const std::string arguments((std::istreambuf_iterator<char>(commandLine)),
                              std::istreambuf_iterator<char>());
  EXPECT_EQ(arguments.find(code_), std::string::npos);
  client.stop();
}

TEST_F(ClientAssemblyMonitorsTest, ASecondMonitorAddedMidSessionReachesTheTechniciansDisplays) {
  scriptSession();
  auto& client = startClient();
  technicianJoins();
  ASSERT_TRUE(waitUntil([&] {
    const auto lists = roomDisplays();
    return !lists.empty() && lists.back().size() == 1;
  })) << "no room settings with the one display; last: "
      << (roomDisplays().empty() ? std::string("none") : roomDisplays().back().dump());

  ASSERT_NO_FATAL_FAILURE(plugInSecondMonitor());
  ASSERT_TRUE(waitUntil([&] {
    const auto lists = roomDisplays();
    return !lists.empty() && lists.back().size() == 2;
  })) << "the technician's list never showed the new monitor; last: "
      << (roomDisplays().empty() ? std::string("none") : roomDisplays().back().dump())
      << clientLog(client).substr(0, 20000);
  const Json added = roomDisplays().back()[1];
  EXPECT_EQ(added["rect"]["left"], 1920);
  EXPECT_EQ(added["rect"]["top"], 0);
  EXPECT_EQ(added["rect"]["width"], 1280);
  EXPECT_EQ(added["rect"]["height"], 1024);
  EXPECT_NE(added["id"], roomDisplays().back()[0]["id"]);
}

TEST_F(ClientAssemblyMonitorsTest, TheGrantedCurtainCoversEveryMonitorWhileTheTilesShowTheDesktopBeneath) {
  // Two monitors: the main one on the left, a smaller one beside it.
  ASSERT_NO_FATAL_FAILURE(plugInSecondMonitor());
  const Rgb green{32, 192, 64};
  scriptSession();
  auto& client = startClient();
  technicianJoins();
  // Opened after the client's own window, so that nothing of the client lies on it.
  openWindow({200, 200, 300, 200}, "#20c040");
  ASSERT_TRUE(waitUntil([&] { return near(tilePixel(350, 300), green); }))
      << "the tiles never showed the window; last " << tilePixel(350, 300);

  // The technician asks; the user's side (approving by itself here) turns the curtain on in the room, and the
  // room tells every member.
  publish("privacycurtain", {{"value", 1}, {"s", kTechnician}, {"ts", nowMilliseconds()}}, "requested");
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& entry : requestSets("privacycurtain")) {
      const Json& args = entry["args"];
      if (args.size() >= 2 && args[1].is_array() && args[1].size() >= 2 && args[1][0] == "enabled" &&
          args[1][1] == true)
        return true;
    }
    return false;
  })) << "the client never turned the curtain on";
  publish("privacycurtain", {{"value", 1}, {"s", kTechnician}}, "enabled");
  EXPECT_TRUE(waitUntil([&] {
    return clientWindowCovers(client.pid(), 0, 0, 1920, 1080) &&
           clientWindowCovers(client.pid(), 1920, 0, 1280, 1024);
  })) << "the curtain does not lie on both monitors";
  ASSERT_TRUE(waitUntil([&] { return !near(screenPixel(350, 300), green); }))
      << "the screen still shows the window: " << screenPixel(350, 300);

  // A new start of the tiles (as a frame-rate change makes one) sends every tile again: those taken under the
  // curtain show the window beneath it.
  const size_t underCurtain = tileFrameTimes().size();
  publish("streamsettings", {{"value", 12}}, "target_webrtc_fps");
  EXPECT_TRUE(waitUntil([&] { return tilePixel(350, 300, underCurtain).red >= 0; }))
      << "no tiles were sent under the curtain";
  EXPECT_TRUE(near(tilePixel(350, 300, underCurtain), green))
      << "the tiles show " << tilePixel(350, 300, underCurtain)
      << " instead of the window beneath the curtain";
  EXPECT_FALSE(near(screenPixel(350, 300), green)) << "the curtain no longer covers the window";
}

TEST_F(ClientAssemblyTest, APastedTwoLineTextWithNonAsciiLettersArrivesWholeInAWindow) {
  scriptSession();
  startClient();
  technicianJoins();
  ASSERT_NO_FATAL_FAILURE(grantRemoteControl());
  auto& field = openWindow({40, 40, 640, 320}, "text");
  const std::string text = "Grüße aus Köln,\nžluťoučký kůň — ĉu ŝi? Ω";
  std::string expected;
  for (unsigned char byte : text) {
    static const char* digits = "0123456789abcdef";
    expected += digits[byte >> 4];
    expected += digits[byte & 15];
  }
  // The focus may have gone to a window of the client meanwhile: the user clicks into the field again.
  field.writeLine("activate");
  ASSERT_TRUE(waitForLine(field, "active"));
  publish("rc", {{"value", text}}, "paste");
  std::string last = "nothing";
  bool arrived = false;
  while (auto line = field.readLine(60s)) {
    if (line->rfind("text ", 0) != 0)
      continue;
    last = line->substr(5);
    if (last == expected) {
      arrived = true;
      break;
    }
  }
  EXPECT_TRUE(arrived) << "the field holds (UTF-8 in hex) " << last << " instead of " << expected;
}

TEST_F(ClientAssemblyTest, TheDesktopsProxyCarriesRestAndSessionAndTheTypedCredentialsServeTheNextRun) {
  KeyringDaemon keyring;  // the desktop's Secret Service on this test's private bus
  ASSERT_TRUE(keyring.running()) << "gnome-keyring-daemon did not start";
  const std::string proxy = "http://127.0.0.1:" + std::to_string(peer_.process().proxyPort());
  auto tunnels = [&] {
    const auto stats = Json::parse(httpCall("GET", proxy + "/stats"), nullptr, false);
    return stats.is_object() ? stats.value("tunnels", 0) : -1;
  };
  // Only the client sees the proxy: the test's own calls to the peer go straight.
  auto startThroughProxy = [&]() -> ChildProcess& {
    ::setenv("https_proxy", proxy.c_str(), 1);
    auto& client = startClient({}, false);
    ::unsetenv("https_proxy");
    return client;
  };

  // The first run: the proxy asks, the user types the credentials into the client's prompt.
  scriptSession();
  auto& first = startThroughProxy();
  ASSERT_TRUE(waitForLog(first, "Asking for the password of proxy 127.0.0.1:"))
      << clientLog(first).substr(0, 20000);
  std::optional<XWindowInfo> prompt;
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& window : topLevelWindows())
      if (window.pid == first.pid() && window.viewable && window.width >= 480)
        prompt = window;
    return prompt.has_value();
  })) << "no window of the client shows the prompt";
  auto xdotool = [](std::vector<std::string> argv) {
    argv.insert(argv.begin(), "xdotool");
    const auto result = runCommand(argv);
    EXPECT_TRUE(result.exited && result.status == 0) << result.output;
  };
  const std::string id = std::to_string(prompt->id);
  xdotool({"windowfocus", "--sync", id});
  xdotool({"mousemove", "--window", id, std::to_string(prompt->width / 2), std::to_string(kPromptUserFieldY),
           "click", "1"});
  xdotool({"type", "--delay", "30", "proxyuser"});
  xdotool({"key", "Tab"});
  xdotool({"type", "--delay", "30", "proxypass"});
  xdotool({"key", "Return"});
  ASSERT_TRUE(waitUntil([&] { return !events("child-connect").empty(); }, 90s))
      << "the client never joined through the proxy" << clientLog(first).substr(0, 20000);
  EXPECT_TRUE(waitForLog(first, "The proxy accepted the credentials"));
  const auto requestsOfFirst = peer_.requests();
  EXPECT_FALSE(requestsOfFirst.empty()) << "no REST request reached the back end";
  const int tunnelsOfFirst = tunnels();
  // The discovery, the stream start and the session's socket, each through a tunnel of its own connection.
  EXPECT_GE(tunnelsOfFirst, 2);
  EXPECT_EQ(clientLog(first).find("proxypass"), std::string::npos) << "the password reached the log";
  ::kill(first.pid(), SIGTERM);
  ASSERT_TRUE(first.waitExit(30s).has_value());

  // The next run finds the credentials in the keyring and asks nobody.
  control("POST", "/session/reset");
  scriptNamespace();
  scriptSession();
  auto& second = startThroughProxy();
  ASSERT_TRUE(waitUntil([&] { return !events("child-connect").empty(); }, 90s))
      << "the next run never joined" << clientLog(second).substr(0, 20000);
  EXPECT_GT(tunnels(), tunnelsOfFirst);
  EXPECT_EQ(clientLog(second).find("Asking for the password of proxy"), std::string::npos)
      << "the next run asked again";
}

// The median gap between the tile frames from the `from`-th on, in milliseconds.
int64_t medianGap(const std::vector<int64_t>& times, size_t from) {
  std::vector<int64_t> gaps;
  for (size_t i = std::max<size_t>(from, 1); i < times.size(); ++i)
    gaps.push_back(times[i] - times[i - 1]);
  if (gaps.empty())
    return 0;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return gaps[gaps.size() / 2];
}

TEST_F(ClientAssemblyTest, ATechniciansFrameRateChangeChangesTheCaptureRate) {
  scriptSession();
  auto& client = startClient();
  technicianJoins();
  // A square that changes at every capture, so each captured frame sends a tile.
  openWindow({100, 100, 48, 48}, "blink");
  // The gaps of `count` frames sent after the first `from`, from the second of them on (the first may still
  // follow the earlier rate).
  auto gapsAfter = [&](size_t from, size_t count) {
    EXPECT_TRUE(waitUntil([&] { return tileFrameTimes().size() >= from + count; }, 90s))
        << "only " << tileFrameTimes().size() - from << " frames of " << count;
    return medianGap(tileFrameTimes(), from + 2);
  };
  const int64_t atStart = gapsAfter(0, 12);

  // Each rate is measured once the capture has it. A rate only bounds how often frames come: a loaded machine
  // captures fewer (here under two a second at the start), never more. So 1 fps must space them a second
  // apart, and the other rates must come faster than that, however fast the machine is.
  publish("streamsettings", {{"value", 1}}, "target_webrtc_fps");
  ASSERT_TRUE(waitForLog(client, "Apply output format: 1fps")) << "the capture never got 1 fps";
  const int64_t atOne = gapsAfter(tileFrameTimes().size(), 7);
  EXPECT_GE(atOne, 800) << "one frame a second";
  EXPECT_LE(atOne, 1300) << "one frame a second";
  EXPECT_GT(atOne, atStart) << "at the start " << atStart << " ms";

  publish("streamsettings", {{"value", 10}}, "target_webrtc_fps");
  ASSERT_TRUE(waitForLog(client, "Apply output format: 10fps")) << "the capture never got 10 fps";
  const int64_t atTen = gapsAfter(tileFrameTimes().size(), 12);
  EXPECT_LT(atTen, atOne) << "ten frames a second: " << atTen << " ms";
}

// The agent polls the client it started for its session state: the client answers each request with the state
// of its session, streaming once the session runs, with the session's identifier.
TEST_F(ClientAssemblyAgentTest, TheAgentsCopyAnswersTheAgentsStateRequestWithItsSession) {
  scriptSession();
  startClient();
  technicianJoins();
  std::optional<InterProcessPayload> answer;
  // One request per answer, as the agent's poll asks, until the session runs.
  for (int asked = 0; asked < 60; ++asked) {
    answer = askSessionState();
    ASSERT_TRUE(answer.has_value()) << "the client did not answer the state request";
    if (flag(*answer, "streaming"))
      break;
    std::this_thread::sleep_for(500ms);
  }
  ASSERT_TRUE(flag(*answer, "streaming")) << "the session never ran";
  for (const char* key : {"notstarted", "paused", "initiating", "awaitsConsent", "failedtostart",
                          "failedtoinititate", "stopped"}) {
    ASSERT_TRUE(answer->count(key)) << key;
    EXPECT_FALSE(flag(*answer, key)) << key;
  }
  const auto code = answer->find("sessioncode");
  ASSERT_NE(code, answer->end());
  ASSERT_TRUE(std::get_if<std::string>(&code->second));
  EXPECT_EQ(std::get<std::string>(code->second), sessionId_);
}

}  // namespace
}  // namespace orvanta::test
