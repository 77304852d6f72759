// The client on a Wayland session as a person meets it: weston's headless compositor with its XWayland is the
// desktop, the client gets the session's environment (XDG_SESSION_TYPE, WAYLAND_DISPLAY) and runs against the
// local service of tests/peer with its technician. XWayland shows only its own windows, so the client must not
// pretend to share the screen: the person reads why in a window, the technician reads it in the session's
// transcript and sees no broadcasting stream, and chat goes on both ways. The windows are read back from their
// own pixels with text recognition (XWayland has no root window to read); the pictures stay in
// <build>/screenshots/wayland-session.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ocr/text_recognizer.h"
#include "platform/x11/desktop_session.h"
#include "platform/x11/image.h"
#include "platform/x11/png_encoder.h"
#include "tests/integration/demo_client_run.h"

// Xlib last: its macros clash with other names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace orvanta::test::demo;

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(200ms);
  }
  return true;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// weston with its headless back end and XWayland, on a runtime folder of its own. It picks the X display
// itself and names it in its log.
class WestonSession final {
 public:
  bool start(const fs::path& folder, std::string& error) {
    runtime_ = folder / "runtime";
    log_ = folder / "weston.log";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    socket_ = runtime_ / "wayland-orvanta";
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    if (!process_.start({"weston", "--backend=headless-backend.so", "--xwayland", "--idle-time=0",
                         "--socket=" + socket_.filename().string(), "--log=" + log_.string()})) {
      error = "weston did not start (is the weston package installed?)";
      return false;
    }
    const std::string marker = "xserver listening on display ";
    if (!waitUntil(
            [&] {
              const std::string text = readTextFile(log_);
              const auto at = text.find(marker);
              if (at == std::string::npos)
                return false;
              const auto end = text.find_first_of("\r\n", at);
              display_ = text.substr(at + marker.size(), end - at - marker.size());
              return !display_.empty();
            },
            30s)) {
      error = "weston named no X display; its log:\n" + readTextFile(log_);
      return false;
    }
    ::setenv("DISPLAY", display_.c_str(), 1);
    return true;
  }
  void stop() { process_.stop(); }
  const std::string& display() const { return display_; }
  const fs::path& socket() const { return socket_; }
  std::string log() const { return readTextFile(log_); }

 private:
  ChildProcess process_;
  fs::path runtime_;
  fs::path log_;
  fs::path socket_;
  std::string display_;
};

int ignoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

// The mapped windows of one process anywhere in the tree (weston's window manager frames each top-level
// window), read from their own pixels.
class ProcessWindows final {
 public:
  ProcessWindows() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreXErrors); }
  ~ProcessWindows() {
    if (display_)
      XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  std::vector<platform::Image> pictures(pid_t pid) {
    std::vector<platform::Image> found;
    collect(DefaultRootWindow(display_), pid, found);
    return found;
  }

 private:
  void collect(Window window, pid_t pid, std::vector<platform::Image>& found) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count))
      return;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
        continue;
      if (pidOf(children[i]) == pid && attributes.width > 50 && attributes.height > 50) {
        if (auto picture = read(children[i], attributes); !picture.empty())
          found.push_back(std::move(picture));
      }
      collect(children[i], pid, found);
    }
    if (children)
      XFree(children);
  }

  pid_t pidOf(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        data && format == 32 && items == 1)
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data)
      XFree(data);
    return pid;
  }

  platform::Image read(Window window, const XWindowAttributes& attributes) {
    XImage* image =
        XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
      return {};
    platform::Image picture(attributes.width, attributes.height);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const unsigned long value = XGetPixel(image, x, y);
        uint8_t* pixel = picture.pixel(x, y);
        pixel[0] = static_cast<uint8_t>((value & image->red_mask) >> 16);
        pixel[1] = static_cast<uint8_t>((value & image->green_mask) >> 8);
        pixel[2] = static_cast<uint8_t>(value & image->blue_mask);
        pixel[3] = 255;
      }
    XDestroyImage(image);
    return picture;
  }

  Display* display_;
};

// What the pictures say, in English, as one lower-case text; each is kept as <name>-<n>.png.
std::string readPictures(platform::TextRecognizer& recognizer,
                         const std::vector<platform::Image>& pictures,
                         const std::string& name) {
  const fs::path folder = fs::path(ORVANTA_SCREENSHOT_DIR) / "wayland-session";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  std::string text;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto& picture = pictures[i];
    if (auto png = platform::encodePng(picture)) {
      std::ofstream out(folder / (name + "-" + std::to_string(i) + ".png"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    // Twice the size: the windows' smaller texts read more reliably.
    platform::Image larger(picture.width * 2, picture.height * 2);
    for (int y = 0; y < larger.height; ++y)
      for (int x = 0; x < larger.width; ++x)
        std::copy_n(picture.pixel(x / 2, y / 2), 4, larger.pixel(x, y));
    for (const auto& line : recognizer.recognize(larger).value_or({}))
      text += line.text + " ";
  }
  // One space between words: a sentence the window wraps reads as written.
  std::string folded;
  for (const char c : text) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (space && (folded.empty() || folded.back() == ' '))
      continue;
    folded += space ? ' ' : c;
  }
  return lower(folded);
}

bool holds(const Json& list, const std::string& part) {
  if (!list.is_array())
    return false;
  return std::any_of(list.begin(), list.end(), [&](const Json& item) {
    return item.is_string() && item.get<std::string>().find(part) != std::string::npos;
  });
}

class WaylandSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    std::string pattern = (fs::temp_directory_path() / "wayland-session-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    makeRunFolders(root_ / "client");
    std::string error;
    ASSERT_TRUE(weston_.start(root_, error)) << error;
  }
  void TearDown() override {
    client_.stop();
    peer_.stop();
    weston_.stop();
    if (::testing::Test::HasFailure() && !root_.empty()) {
      const fs::path folder = fs::path(ORVANTA_SCREENSHOT_DIR) / "wayland-session";
      std::error_code ignored;
      fs::create_directories(folder, ignored);
      const std::string westonLog = weston_.log();
      std::ofstream(folder / "weston.log") << westonLog;
      std::ofstream(folder / "client.log") << clientLogTail(root_ / "client", clientPid_, 400);
      // Also on the test's own output, for a run whose build folder is gone when the failure is read.
      const auto tail = westonLog.size() > 3000 ? westonLog.substr(westonLog.size() - 3000) : westonLog;
      std::printf("weston's log ends:\n%s\nthe client's log ends:%s\n", tail.c_str(),
                  clientLogTail(root_ / "client", clientPid_, 60).c_str());
    }
    std::error_code ignored;
    if (!root_.empty())
      fs::remove_all(root_, ignored);
  }

  fs::path root_;
  WestonSession weston_;
  PeerProcess peer_;
  ChildProcess client_;
  pid_t clientPid_ = -1;
};

TEST_F(WaylandSessionTest, TheClientSaysTheScreenIsNotSharedAndChatGoesOnBothWays) {
  // The platform's own reading of this desktop.
  const auto facts = platform::makeX11DesktopSession()->facts();
  ASSERT_TRUE(facts.xwayland) << "weston's X server " << weston_.display() << " is not seen as XWayland";

  const auto authority = makeTestAuthority();
  ASSERT_TRUE(authority.has_value()) << "openssl could not make the test authority";
  auto secrets = freshSecrets();
  ASSERT_TRUE(peer_.start(technicianPeerOptions(secrets, *authority, "hold", 60000)));
  prepareClientEnvironment(root_ / "client", peer_, secrets, *authority);
  // The session's environment, as a login manager sets it for a Wayland session.
  ::setenv("XDG_SESSION_TYPE", "wayland", 1);
  ::setenv("WAYLAND_DISPLAY", weston_.socket().c_str(), 1);
  ASSERT_TRUE(client_.start({ORVANTA_DEMO_CLIENT, "code=" + secrets["code"], "confirmconsent=false",
                             "fileLogsLevel=debug", "consoleLogsLevel=off"},
                            /*withInput=*/true));
  const pid_t pid = client_.pid();
  clientPid_ = pid;

  // The demo build prints what its chat pane shows; its output is read all the time, so that a full pipe never
  // stops its main thread.
  std::mutex outputLock;
  std::vector<std::string> output;
  std::atomic<bool> reading{true};
  std::thread reader([&] {
    while (reading) {
      if (auto line = client_.readLine(1s)) {
        std::lock_guard guard(outputLock);
        output.push_back(*line);
      }
    }
  });
  struct StopReading {
    std::atomic<bool>& reading;
    std::thread& reader;
    ~StopReading() {
      reading = false;
      reader.join();
    }
  } stopReading{reading, reader};
  const auto printed = [&](const std::string& line) {
    std::lock_guard guard(outputLock);
    return std::find(output.begin(), output.end(), line) != output.end();
  };

  // The technician: the transcript says why there is no screen, and nothing says the stream broadcasts.
  Json report;
  ASSERT_TRUE(waitUntil(
      [&] {
        report = controlGet(peer_, "/technician/report");
        return report.is_object() && !report.value("transcript", Json::array()).empty();
      },
      90s))
      << "no transcript line reached the technician: " << report.dump()
      << clientLogTail(root_ / "client", pid);
  EXPECT_TRUE(holds(report["transcript"], "Wayland session")) << report["transcript"].dump();
  EXPECT_TRUE(holds(report["transcript"], "need an X11 session")) << report["transcript"].dump();
  EXPECT_NE(report["state"].value("stream", ""), "broadcasting") << report["state"].dump();
  EXPECT_TRUE(report["streamChanges"].empty()) << report["streamChanges"].dump();

  // The person: a window says it in plain words, and the status bar does not claim the screen is shared.
  ProcessWindows windows;
  ASSERT_TRUE(windows.ok());
  const auto recognizer = platform::makeTesseractTextRecognizer();
  std::string text;
  const bool explained = waitUntil(
      [&] {
        text = readPictures(*recognizer, windows.pictures(pid), "windows");
        return text.find("wayland session") != std::string::npos &&
               text.find("x11 session") != std::string::npos &&
               text.find("login screen") != std::string::npos &&
               text.find("screen not shared") != std::string::npos;
      },
      90s);
  EXPECT_TRUE(explained) << "the client's windows read:\n" << text;
  EXPECT_EQ(text.find("sharing screen"), std::string::npos) << text;

  // Chat both ways.
  const std::string question = "Can you read me on this desktop?";
  ASSERT_TRUE(technicianDo(peer_, {{"action", "chat"}, {"text", question}}));
  EXPECT_TRUE(waitUntil([&] { return printed("chat pane: technician: " + question); }, 30s))
      << "the technician's line never showed in the chat pane";
  const std::string answer = "Yes, chat works here.";
  ASSERT_TRUE(client_.writeLine(answer));
  EXPECT_TRUE(waitUntil(
      [&] {
        report = controlGet(peer_, "/technician/report");
        return report.is_object() && holds(report.value("chatLines", Json::array()), answer);
      },
      30s))
      << "the typed line never reached the technician: " << report.dump();

  // No capture ran: the client never read the black screen of XWayland as the user's.
  std::vector<LogLine> log;
  std::vector<fs::path> files;
  collectLogs(root_ / "client", pid, log, files);
  EXPECT_TRUE(logged(log, "Media Service", "its screen cannot be captured"))
      << clientLogTail(root_ / "client", pid);
  EXPECT_FALSE(logged(log, "Media Stand-in", "Capture failed")) << clientLogTail(root_ / "client", pid);
}

}  // namespace
}  // namespace orvanta::test
