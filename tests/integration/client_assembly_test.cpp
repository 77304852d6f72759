// The built support client as a person meets it: the real program joins a session of the Node peer (REST over
// HTTPS with the test authority, the session's Socket.IO namespace) on a private Xvfb and a private session
// bus, and the test plays the technician through the peer's control paths. Each test checks a piece that only
// the program's own composition puts in place.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"
#include "tests/integration/x11_test_support.h"
#include "tests/peer/backend_peer.h"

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

std::string randomHex(size_t bytes) {
  static std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < bytes; ++i) {
    const auto value = device();
    text += digits[value & 15];
    text += digits[(value >> 4) & 15];
  }
  return text;
}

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

// The top-level windows of the X server (no window manager reparents them): their title, place, and the
// process that made them.
struct XWindowInfo {
  std::string title;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
  long pid = 0;
};

std::vector<XWindowInfo> topLevelWindows() {
  std::vector<XWindowInfo> windows;
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return windows;
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display, children[i], &attributes))
        continue;
      XWindowInfo window;
      window.x = attributes.x;
      window.y = attributes.y;
      window.width = attributes.width;
      window.height = attributes.height;
      window.viewable = attributes.map_state == IsViewable;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0;
      unsigned long remaining = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, children[i], netWmName, 0, 1024, False, AnyPropertyType, &type, &format,
                             &items, &remaining, &data) == Success &&
          data) {
        window.title.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
      }
      data = nullptr;
      if (XGetWindowProperty(display, children[i], netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                             &remaining, &data) == Success &&
          data) {
        if (items == 1)
          window.pid = *reinterpret_cast<long*>(data);
        XFree(data);
      }
      windows.push_back(window);
    }
    if (children)
      XFree(children);
  }
  XCloseDisplay(display);
  return windows;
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
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
      ::unsetenv(name);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    ::setenv("ORVANTA_SHARED_BASE", (root_ / "shared").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);

    std::string error;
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
        {"ExtraTrustAnchorsPEM",
         peer_.caPem()}}.dump();
    fs::permissions(configuration, fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("ORVANTA_CLIENT_CONFIG", configuration.c_str(), 1);

    // The session's namespace takes tiles (no WebRTC) and lists the technician.
    control(
        "POST", "/session/script",
        Json{{"nsp", nsp()},
             {"subscribeAnswers",
              {{"streamsettings", Json::array({nullptr,
                                               {{"options", {{"syncmode", "full"}}},
                                                {"sharedData", {{"webrtcEligible", {{"value", 0}}}}}}})}}}});
  }

  void TearDown() override {
    for (auto& client : clients_)
      client->stop();
    peer_.process().stop();
    xvfb_.stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string nsp() const { return "/" + sessionId_; }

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

  // Starts the client with the session code and waits until it joined the session's namespace.
  ChildProcess& startClient(std::vector<std::string> extra = {}, bool waitForJoin = true) {
    std::vector<std::string> argv = {ORVANTA_CLIENT_PROGRAM, "code=" + code_,       "confirmconsent=false",
                                     "unattended=true",      "fileLogsLevel=debug", "consoleLogsLevel=off"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    clients_.push_back(std::make_unique<ChildProcess>());
    auto& client = *clients_.back();
    EXPECT_TRUE(client.start(argv));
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

  void technicianJoins() {
    publish("viewers", {{"value", {{"cid", kTechnician}, {"name", kTechnicianName}}}}, kTechnician);
  }

  // The technician asks for a permission; the unattended client grants it, and the room confirms the grant.
  void grant(const std::string& operation, const std::string& channel, const Json& request) {
    publish(channel, request, kTechnician);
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

  void grantRemoteControl() {
    grant("remote-control", "permission_requests",
          {{"value", "remote-control"}, {"s", kTechnician}, {"ts", nowMilliseconds()}});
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

  fs::path root_;
  XvfbServer xvfb_;
  BackendPeer peer_;
  std::string code_;
  std::string sessionId_;
  std::string hostToken_;
  std::vector<std::unique_ptr<ChildProcess>> clients_;
};

TEST_F(ClientAssemblyTest, ABrandedSessionTitlesTheWindowAndTheNextStartShowsTheCachedBrand) {
  const std::string brandName = "Acme Help " + randomHex(3);
  scriptSession({{"app_name", brandName},
                 {"branding_data",
                  {{"colors", Json::array({{{"name", "brand"}, {"value", "#c0208a"}},
                                           {{"name", "accent"}, {"value", "#20a0c0"}}})},
                   {"logo", ""}}}});
  auto& client = startClient();
  auto titled = [](const std::string& title, long pid) {
    return waitUntil([&] {
      for (const auto& window : topLevelWindows())
        if (window.viewable && window.title == title && window.pid == pid)
          return true;
      return false;
    });
  };
  EXPECT_TRUE(titled(brandName, client.pid())) << clientLog(client).substr(0, 20000);
  ASSERT_TRUE(waitForLog(client, "Changing branding colors: #c0208a, #20a0c0"));
  ::kill(client.pid(), SIGTERM);
  ASSERT_TRUE(client.waitExit(30s).has_value());

  // The next start, without a session: the first window already carries the brand.
  ChildProcess next;
  std::vector<std::string> argv = {ORVANTA_CLIENT_PROGRAM, "fileLogsLevel=debug", "consoleLogsLevel=off"};
  if (::geteuid() == 0)
    argv.push_back("-service");  // a root run outside the agent ends without a code
  ASSERT_TRUE(next.start(argv));
  EXPECT_TRUE(titled(brandName, next.pid()));
  next.stop();
}

}  // namespace
}  // namespace orvanta::test
