// The running client's windows and dialogs as a person sees them: the built program (build/Orvanta) on a
// private Xvfb without a window manager (the desktops' tests at the end start one) and a private session bus,
// against the local service of tests/peer with its technician. What a window shows is read back from the
// screen with text recognition, in English; each picture is kept under <build>/screenshots/client-windows for
// looking at. The test process plays the technician (through the peer's control paths), the agent (its bus
// messages) and the desktop's file chooser.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/thread_dispatch_queue.h"
#include "client/ipc/the_inter_process_communication_service.h"
#include "platform/input/input_injector.h"
#include "platform/ipc/bus.h"
#include "platform/ipc/bus_value.h"
#include "platform/ocr/text_recognizer.h"
#include "platform/x11/image.h"
#include "platform/x11/png_encoder.h"
#include "platform/x11/screen_capturer.h"
#include "tests/integration/desktop_test_support.h"
#include "tests/integration/input_test_support.h"
#include "tests/integration/x11_test_support.h"
#include "tests/peer/backend_peer.h"
#include "tests/support/client_environment.h"
#include "tests/support/qml_warnings.h"

// Xlib last: its macros clash with other names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using N = InterProcessMessageName;

// Where the controls are in the main window (points from its top-left corner), as the screenshots show them:
// the window's title row (its in-window menu bar) and the header above the session status bar, the navigation column at the left (its
// first two entries, Home and Files, below a status bar of one row), the transfers' upload button at the top
// of the files pane, the prompt's code field.
constexpr int kMenuBarHeight = 26;
constexpr int kStatusBarTop = 56;
constexpr int kStatusBarHeight = 34;
constexpr int kNavigationX = 25;
constexpr int kHomeEntryY = 115;
constexpr int kFilesEntryY = 165;
constexpr int kUploadButtonX = 148;
constexpr int kUploadButtonY = 127;
constexpr int kCodeFieldX = 200;
constexpr int kCodeFieldY = 187;
// The home pane's brief log, collapsed at the window's bottom edge, and a drag of its divider upwards.
constexpr int kCollapsedLogHeight = 40;
constexpr int kDividerDragSteps = 15;
constexpr int kDividerDragStep = 10;
constexpr int kHomePaneX = 50;
constexpr int kHomeLowerTop = 280;
// How long a window the client builds only when it is asked for may take to show: the headless copy makes the
// main window's views (or the file-transfer window's) at the request, and on a loaded machine under the
// sanitizers that alone took 9 s.
constexpr std::chrono::seconds kBuiltWindowTimeout{30};
// The main window's size during a session.
constexpr int kSessionWidth = 600;
constexpr int kSessionHeight = 450;
// From a click on the status bar's empty middle, the Tab presses that reach the pause button.
constexpr int kTabsToPause = 1;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// A request to the peer's plain control port.
Json peerRequest(const std::string& url, const std::string& method = "GET", const Json& body = Json()) {
  const std::string answer = plainHttpRequest(method, url, body.is_null() ? std::string() : body.dump());
  return answer.empty() ? Json() : Json::parse(answer, nullptr, false);
}

// ---- what the X server shows ------------------------------------------------------------------------------

struct ShownWindow {
  unsigned long id = 0;
  std::string title;
  bool mapped = false;
  platform::Rect frame;
  bool skipsTaskbar = false;
  // Drawn without a frame: the request windows and sheets (the toolkit titles them with the program's name
  // when they have no title of their own).
  bool frameless = false;
  // Placed by the program past any window manager: the border around the shared screen, the curtain.
  bool overlay = false;
};

// A window can go between the listing of the root's children and the reading of its properties (the client
// closes a window while the test looks): that read fails and the window is skipped, instead of Xlib's default
// handler ending the test process. Any other error still goes to the handler there was.
XErrorHandler screenPreviousErrorHandler = nullptr;
int screenErrorHandler(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow)
    return 0;
  return screenPreviousErrorHandler ? screenPreviousErrorHandler(display, error) : 0;
}

// The top-level windows of one process, as the server has them (no window manager: the program's windows
// are the root's children, at the places the program gave them).
class Screen final {
 public:
  Screen() : display_(XOpenDisplay(nullptr)), capturer_(platform::makeX11ScreenCapturer()) {
    if (XErrorHandler previous = XSetErrorHandler(screenErrorHandler); previous != screenErrorHandler)
      screenPreviousErrorHandler = previous;
  }
  ~Screen() {
    if (display_) {
      for (const unsigned long window : covers_)
        XDestroyWindow(display_, window);
      XCloseDisplay(display_);
    }
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool ok() const { return display_ != nullptr && capturer_ != nullptr; }

  std::vector<ShownWindow> windowsOf(pid_t pid) {
    std::vector<ShownWindow> found;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
      return found;
    for (unsigned int i = 0; i < count; ++i) {
      if (pidOf(children[i]) != pid)
        continue;
      ShownWindow window;
      window.id = children[i];
      window.title = titleOf(children[i]);
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display_, children[i], &attributes))
        continue;
      window.mapped = attributes.map_state == IsViewable;
      window.frame = {attributes.x, attributes.y, attributes.width, attributes.height};
      window.skipsTaskbar = hasState(children[i], "_NET_WM_STATE_SKIP_TASKBAR");
      window.frameless = undecorated(children[i]);
      window.overlay = attributes.override_redirect != 0;
      found.push_back(window);
    }
    if (children)
      XFree(children);
    return found;
  }

  // The first mapped, framed window of `pid` with that title.
  std::optional<ShownWindow> shown(pid_t pid, const std::string& title) {
    for (const auto& window : windowsOf(pid))
      if (window.mapped && !window.frameless && window.title == title)
        return window;
    return std::nullopt;
  }

  // The mapped windows of `pid` without a frame that a window manager would place: request windows and
  // sheets, topmost last.
  std::vector<ShownWindow> questions(pid_t pid) {
    std::vector<ShownWindow> found;
    for (const auto& window : windowsOf(pid))
      if (window.mapped && window.frameless && !window.overlay && window.frame.width > 50)
        found.push_back(window);
    return found;
  }

  // Whether `upper` lies above `lower` in the stack of the root's children.
  bool above(unsigned long upper, unsigned long lower) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
      return false;
    // From the bottom of the stack to its top.
    const std::vector<Window> stack(children, children + count);
    if (children)
      XFree(children);
    const auto upperAt = std::find(stack.begin(), stack.end(), upper);
    const auto lowerAt = std::find(stack.begin(), stack.end(), lower);
    return upperAt != stack.end() && lowerAt != stack.end() && upperAt > lowerAt;
  }

  // Another program's window over `area`, on top of the stack; it goes with this object.
  unsigned long cover(const platform::Rect& area) {
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), area.x, area.y,
                                              static_cast<unsigned>(area.width),
                                              static_cast<unsigned>(area.height), 0, 0, 0x406080);
    XMapRaised(display_, window);
    XSync(display_, False);
    covers_.push_back(window);
    return window;
  }

  // The top-level window the pointer is over, as the server routes a click there (input shapes counted).
  unsigned long underPointer() {
    Window root = 0;
    Window child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return child;
  }

  // How many rectangles the window's input shape has (-1: none read).
  int inputRectangles(unsigned long window) {
    int count = -1;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display_, window, ShapeInput, &count, &ordering);
    if (rectangles)
      XFree(rectangles);
    return count;
  }

  platform::Image capture(const platform::Rect& region) {
    platform::Image image;
    if (auto taken = capturer_->capture(region, {}, image); !taken)
      ADD_FAILURE() << "capture failed: " << taken.error().message;
    return image;
  }

 private:
  // A window property as the server keeps it: 8-bit text, or 32-bit values (each in a long).
  struct Property {
    int format = 0;
    std::string text;
    std::vector<unsigned long> values;
  };

  Property property(Window window, const char* name, Atom type, long length) {
    Atom actualType = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Property found;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, length, False, type,
                           &actualType, &found.format, &items, &after, &data) == Success &&
        data) {
      if (found.format == 8)
        found.text.assign(reinterpret_cast<char*>(data), items);
      else if (found.format == 32)
        found.values.assign(reinterpret_cast<unsigned long*>(data),
                            reinterpret_cast<unsigned long*>(data) + items);
    }
    if (data)
      XFree(data);
    return found;
  }

  pid_t pidOf(Window window) {
    const auto values = property(window, "_NET_WM_PID", XA_CARDINAL, 1).values;
    return values.size() == 1 ? static_cast<pid_t>(values[0]) : 0;
  }

  std::string titleOf(Window window) {
    return property(window, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False), 1024).text;
  }

  // Whether the window asks for no decorations (Motif hints: flags bit 2, decorations 0).
  bool undecorated(Window window) {
    const auto values = property(window, "_MOTIF_WM_HINTS", AnyPropertyType, 5).values;
    return values.size() >= 3 && (values[0] & 2) != 0 && values[2] == 0;
  }

  bool hasState(Window window, const char* state) {
    const auto atoms = property(window, "_NET_WM_STATE", XA_ATOM, 64).values;
    return std::find(atoms.begin(), atoms.end(), XInternAtom(display_, state, False)) != atoms.end();
  }

  Display* display_;
  std::unique_ptr<platform::ScreenCapturer> capturer_;
  std::vector<unsigned long> covers_;
};

// What a picture says, in English, as one lower-case text; the picture is kept as <name>.png for looking at.
class Reader final {
 public:
  Reader() : recognizer_(platform::makeTesseractTextRecognizer()) {}

  std::string read(const platform::Image& picture, const std::string& name) {
    keep(picture, name);
    // Twice the size: the dialogs' smaller texts read more reliably.
    platform::Image larger(picture.width * 2, picture.height * 2);
    for (int y = 0; y < larger.height; ++y)
      for (int x = 0; x < larger.width; ++x)
        std::copy_n(picture.pixel(x / 2, y / 2), 4, larger.pixel(x, y));
    auto recognition = recognizer_->recognize(larger);
    EXPECT_TRUE(recognition) << recognition.error().message;
    const auto lines = std::move(recognition).value_or({});
    // The lines as one text, one space between words: a sentence the window wraps reads as written (a line
    // may end in a space of its own).
    std::string text;
    for (const auto& line : lines) {
      for (const char c : line.text + " ") {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (space && (text.empty() || text.back() == ' '))
          continue;
        text += space ? ' ' : c;
      }
    }
    if (!text.empty() && text.back() == ' ')
      text.pop_back();
    return lower(text);
  }

  static void keep(const platform::Image& picture, const std::string& name) {
    const fs::path folder = fs::path(ORVANTA_SCREENSHOT_DIR) / "client-windows";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    if (auto png = platform::encodePng(picture)) {
      std::ofstream out(folder / (name + ".png"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
  }

 private:
  std::shared_ptr<platform::TextRecognizer> recognizer_;
};

// A rectangle as the failure messages give it.
std::string describe(const platform::Rect& rect) {
  return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at " + std::to_string(rect.x) +
         "," + std::to_string(rect.y);
}

bool black(const uint8_t* pixel) {
  return pixel[0] < 16 && pixel[1] < 16 && pixel[2] < 16;
}

// The corners of a window as the screen shows them (`shown`, its picture of the window's frame) are what lies
// beside the window, not black of the window's own: a rounded window's see-through corners showed black on a
// desktop without a compositor. `read` reads a part of the screen; a corner beside black tells nothing.
void expectNoBlackCorners(const platform::Image& shown,
                          const platform::Rect& frame,
                          const std::function<platform::Image(const platform::Rect&)>& read,
                          const std::string& name) {
  ASSERT_EQ(shown.width, frame.width);
  ASSERT_EQ(shown.height, frame.height);
  const std::pair<int, int> corners[] = {
      {1, 1}, {frame.width - 2, 1}, {1, frame.height - 2}, {frame.width - 2, frame.height - 2}};
  for (const auto& [x, y] : corners) {
    const int outsideX = frame.x + (x < frame.width / 2 ? -2 : frame.width + 1);
    const platform::Image outside = read({outsideX, frame.y + y, 1, 1});
    if (outside.empty() || black(outside.pixel(0, 0)))
      continue;
    EXPECT_FALSE(black(shown.pixel(x, y)))
        << name << ": the corner at " << x << "," << y << " of " << describe(frame) << " shows black";
  }
}

// A window placed by the program over the middle of another.
void expectCentredOn(const platform::Rect& inner, const platform::Rect& outer) {
  EXPECT_NEAR(inner.x + inner.width / 2, outer.x + outer.width / 2, 25)
      << describe(inner) << " is not over the main window's middle, " << describe(outer);
  EXPECT_NEAR(inner.y + inner.height / 2, outer.y + outer.height / 2, 25)
      << describe(inner) << " is not over the main window's middle, " << describe(outer);
}

// The status bar's red buttons alone, on a margin of their own red: the text recognizer reads their white
// words there, where a focus ring around them and the bar's texts beside them run into one unreadable line.
// Empty when the picture has no red button.
platform::Image redButtonsOf(const platform::Image& bar) {
  int left = bar.width;
  int right = -1;
  int top = bar.height;
  int bottom = -1;
  for (int y = 0; y < bar.height; ++y)
    for (int x = 0; x < bar.width; ++x) {
      const uint8_t* pixel = bar.pixel(x, y);
      // Red, not the orange of the header above the bar.
      if (pixel[0] > 150 && pixel[1] < 100 && pixel[2] < 100) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  if (right < 0)
    return {};
  constexpr int kMargin = 12;
  const uint8_t* red = bar.pixel(left + 2, (top + bottom) / 2);
  platform::Image buttons(right - left + 1 + 2 * kMargin, bottom - top + 1 + 2 * kMargin);
  for (int y = 0; y < buttons.height; ++y)
    for (int x = 0; x < buttons.width; ++x) {
      const int fromX = left + x - kMargin;
      const int fromY = top + y - kMargin;
      const bool inside = fromX >= left && fromX <= right && fromY >= top && fromY <= bottom;
      std::copy_n(inside ? bar.pixel(fromX, fromY) : red, 4, buttons.pixel(x, y));
    }
  return buttons;
}

// ---- the run ------------------------------------------------------------------------------------------------

// One client run: its own folders, the peer with the technician on a fresh code, the client configuration,
// and the client program with the arguments a test gives.
class ClientRun final {
 public:
  struct Options {
    // The technician waits for the test (`do`) instead of playing the demo's script.
    bool holdingTechnician = true;
    std::string blockedFileTypes;
    // The copy the agent starts ("UsedInTarsel" in its configuration).
    bool insideAgent = false;
    // The client's temporary files go to a folder of the run ("tmp"), where the test can see them.
    bool ownTemporaryFolder = false;
  };

  explicit ClientRun(Options options)
      : options_(std::move(options)), code_(std::to_string(100000000 + std::random_device()() % 899999999)) {}
  ~ClientRun() { stop(); }

  // Empty when everything came up.
  std::string start(const std::string& authority, std::vector<std::string> arguments) {
    std::string pattern = (fs::temp_directory_path() / "client-windows-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      return "no temporary folder";
    root_ = pattern;
    for (const char* folder : {"home", "config", "cache", "data", "shared", "runtime", "files"})
      fs::create_directories(root_ / folder);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);

    std::vector<std::string> peerArguments = {
        "--key-pieces",         std::string(kTestKeyPiece1) + "," + kTestKeyPiece2,
        "--technician-code",    code_,
        "--technician-step-ms", "60000"};
    if (options_.holdingTechnician) {
      peerArguments.push_back("--technician-script");
      peerArguments.push_back("hold");
    }
    if (!options_.blockedFileTypes.empty()) {
      peerArguments.push_back("--technician-blocked");
      peerArguments.push_back(options_.blockedFileTypes);
    }
    PeerProcess::Options peerOptions;
    peerOptions.tlsDir = authority;
    peerOptions.extraArguments = peerArguments;
    if (!peer_.start(peerOptions))
      return "the Node peer did not start";

    const fs::path configuration = root_ / "config" / "client.json";
    {
      const std::string api = peer_.tlsUrl() + "/api";
      Json settings = {{"APIBaseURL", api},
                       {"EdgeAPIBaseURL", api},
                       {"LiveAPIBaseURL", api},
                       {"LiveEdgeAPIBaseURL", api},
                       {"signatureKeyPiece1", kTestKeyPiece1},
                       {"signatureKeyPiece2", kTestKeyPiece2},
                       {"ExtraTrustAnchorsPEM", readTextFile(fs::path(authority) / "ca.pem")}};
      if (options_.insideAgent)
        settings["UsedInTarsel"] = true;
      std::ofstream out(configuration);
      out << settings.dump();
    }
    fs::permissions(configuration, fs::perms::owner_read | fs::perms::owner_write);
    orvanta::test::useClientEnvironment(root_);
    ::setenv("ORVANTA_CLIENT_CONFIG", configuration.c_str(), 1);
    arguments.insert(arguments.begin(), ORVANTA_CLIENT_PROGRAM);
    arguments.push_back("fileLogsLevel=debug");
    arguments.push_back("consoleLogsLevel=off");
    // The child takes the environment as it is when it starts; the test process's own goes back at once.
    const char* previousTemporary = ::getenv("TMPDIR");
    const std::optional<std::string> savedTemporary =
        previousTemporary ? std::optional<std::string>(previousTemporary) : std::nullopt;
    if (options_.ownTemporaryFolder) {
      fs::create_directories(root_ / "tmp");
      ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    }
    const bool started = client_.start(arguments);
    if (options_.ownTemporaryFolder) {
      if (savedTemporary)
        ::setenv("TMPDIR", savedTemporary->c_str(), 1);
      else
        ::unsetenv("TMPDIR");
    }
    if (!started)
      return "the client did not start";
    pid_ = client_.pid();
    return {};
  }

  void stop() {
    client_.stop();
    peer_.stop();
    // A warning of a view is a fault of that view, whatever the test looked at.
    if (!root_.empty()) {
      for (const auto& line : qmlWarningLines(log()))
        ADD_FAILURE() << "the client gave a QML warning: " << line;
    }
    // A failed test keeps the client's log beside its pictures: the folder below goes with the run.
    if (!root_.empty() && ::testing::Test::HasFailure()) {
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      const fs::path folder = fs::path(ORVANTA_SCREENSHOT_DIR) / "client-windows";
      std::error_code ignored;
      fs::create_directories(folder, ignored);
      std::ofstream(folder / (std::string(test ? test->name() : "client") + ".log")) << log();
    }
    if (!root_.empty()) {
      std::error_code ignored;
      fs::remove_all(root_, ignored);
      root_.clear();
    }
  }

  const std::string& code() const { return code_; }
  pid_t pid() const { return pid_; }
  // The client's exit status once it ended by itself (-1: a signal ended it); nothing while it runs on.
  std::optional<int> waitExit(std::chrono::seconds timeout) { return client_.waitExit(timeout); }
  const fs::path& root() const { return root_; }

  // The session's service goes away as a dropped network takes it: the client's socket loses it.
  void dropService() { peer_.stop(); }

  Json report() { return peerRequest(peer_.url() + "/technician/report"); }
  // Every request of the back end's file routes so far (uploads among them).
  Json fileRequests() { return peerRequest(peer_.url() + "/files/requests"); }
  // The service holds a file of that name and content for the client's download.
  void serveFile(const std::string& name, const std::string& text) {
    peerRequest(peer_.url() + "/files/serve", "POST", Json{{"name", name}, {"text", text}});
  }
  // The content of the first file of that name below the run's folder, nothing while there is none.
  std::optional<std::string> landedFile(const std::string& name) const {
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(root_, error); !error && entry != fs::end(entry);
         entry.increment(error)) {
      if (entry->is_regular_file(error) && entry->path().filename() == name)
        return readTextFile(entry->path());
    }
    return std::nullopt;
  }
  bool technician(const Json& step) {
    return peerRequest(peer_.url() + "/technician/do", "POST", step).value("done", false);
  }
  // What the back end serves under a file's name when the client downloads it (routes/files.js).
  bool serveFile(const Json& file) {
    return peerRequest(peer_.url() + "/files/serve", "POST", file).is_object();
  }
  // The technician is in the session and the client's screen tiles reach it: the session runs.
  bool sessionRuns(std::chrono::seconds timeout = 90s) {
    return waitUntil(
        [&] {
          const Json seen = report();
          return seen.is_object() && !seen["join"].is_null() && seen["tiles"].value("frames", 0) > 0;
        },
        timeout);
  }

  // The client's log as text (the file the logger writes for this process).
  std::string log() const {
    const auto file = processLogFile(root_ / "shared", pid_);
    return file ? readTextFile(*file) : std::string();
  }

 private:
  Options options_;
  std::string code_;
  fs::path root_;
  PeerProcess peer_;
  ChildProcess client_;
  pid_t pid_ = -1;
};

// The agent's side of the bus messages: the test process started the client, so it is the launcher whose
// requests the client takes.
class Agent final {
 public:
  Agent() {
    bus_ = platform::ipc::openSessionBus().value_or(nullptr);
    if (bus_)
      service_ = std::make_shared<TheInterProcessCommunicationService>(
          bus_, queue_->executor(), InterProcessSenderCheck::forAgent(), "OrvantaTarsel");
  }
  bool ok() const { return service_ != nullptr; }
  void post(N name) { service_->post(name, {}); }

 private:
  std::shared_ptr<ThreadDispatchQueue> queue_ = std::make_shared<ThreadDispatchQueue>("Agent test messages");
  std::shared_ptr<platform::ipc::Bus> bus_;
  std::shared_ptr<TheInterProcessCommunicationService> service_;
};

class ClientWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new XvfbServer;
    std::string error;
    if (!xvfb_->start(error))
      setupError_ = new std::string(error);
    authority_ = new std::optional<std::string>(makeTestAuthority());
  }
  static void TearDownTestSuite() {
    if (xvfb_)
      xvfb_->stop();
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    if (setupError_)
      GTEST_FAIL() << *setupError_;
    ASSERT_TRUE(authority_->has_value()) << "openssl could not make the test authority";
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    ASSERT_TRUE(screen_.ok());
  }

  // Starts the client; fails the test when it does not come up.
  void start(ClientRun& run, std::vector<std::string> arguments) {
    const std::string error = run.start(**authority_, std::move(arguments));
    ASSERT_TRUE(error.empty()) << error;
  }

  // The main window once the session screen has sized it (it appears a while after the session runs, and
  // grows the window then); none when it does not come.
  std::optional<ShownWindow> sessionWindow(pid_t pid) {
    std::optional<ShownWindow> main;
    waitUntil(
        [&] {
          main = screen_.shown(pid, "Orvanta");
          return main && main->frame.width == kSessionWidth && main->frame.height == kSessionHeight;
        },
        30s);
    if (main && main->frame.width == kSessionWidth && main->frame.height == kSessionHeight)
      return main;
    return std::nullopt;
  }

  // The navigation where a person sees it, below a status bar of one row: the selected first entry (Home)
  // highlighted at its place and the Files entry below it in the plain navigation colour. Right after the
  // window grew the status bar keeps its two rows of the narrow window for a turn of the event loop (it
  // learns its new width then), with every entry a row lower: a click at the Files entry's place lands on
  // Home.
  bool navigationInPlace(const ShownWindow& main) {
    const platform::Image edge = screen_.capture({main.frame.x, main.frame.y, 4, main.frame.height});
    if (edge.height <= kFilesEntryY)
      return false;
    const uint8_t* home = edge.pixel(2, kHomeEntryY);
    const uint8_t* files = edge.pixel(2, kFilesEntryY);
    const auto coloured = [](const uint8_t* pixel) { return pixel[0] > pixel[2] + 60; };
    return coloured(home) && coloured(files) && !std::equal(home, home + 3, files);
  }

  // Reads the window's picture until it says `wanted` (lower case) or the time runs out; the text read last.
  std::string readUntil(const std::function<std::optional<platform::Rect>()>& where,
                        const std::string& name,
                        const std::vector<std::string>& wanted,
                        std::chrono::seconds timeout = 30s) {
    std::string text;
    waitUntil(
        [&] {
          const auto region = where();
          if (!region)
            return false;
          text = reader_.read(screen_.capture(*region), name);
          return std::all_of(wanted.begin(), wanted.end(),
                             [&](const std::string& part) { return text.find(part) != std::string::npos; });
        },
        timeout);
    return text;
  }

  // Starts the client as a user does on the same display, with the run's settings but outside the agent, and
  // without a code (a service run: a root run without a code would end at once).
  static bool startUserCopy(const ClientRun& run, ChildProcess& copy) {
    const fs::path agentSettings = run.root() / "config" / "client.json";
    Json settings = Json::parse(readTextFile(agentSettings), nullptr, false);
    if (!settings.is_object())
      return false;
    settings.erase("UsedInTarsel");
    const fs::path userSettings = run.root() / "config" / "user-client.json";
    std::ofstream(userSettings) << settings.dump();
    fs::permissions(userSettings, fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("ORVANTA_CLIENT_CONFIG", userSettings.c_str(), 1);
    const bool started =
        copy.start({ORVANTA_CLIENT_PROGRAM, "-service", "fileLogsLevel=trace", "consoleLogsLevel=off"});
    ::setenv("ORVANTA_CLIENT_CONFIG", agentSettings.c_str(), 1);
    return started;
  }

  // No view of the run showed a key without text, and the program never looked one up.
  static void expectEveryTextTranslated(const std::string& text, const ClientRun& run) {
    EXPECT_EQ(text.find("nt-["), std::string::npos) << text;
    const std::string log = run.log();
    EXPECT_EQ(log.find("No translation for key"), std::string::npos)
        << log.substr(log.find("No translation for key"), 200);
  }

  static inline XvfbServer* xvfb_ = nullptr;
  static inline std::string* setupError_ = nullptr;
  static inline std::optional<std::string>* authority_ = nullptr;
  Screen screen_;
  Reader reader_;
};

// ---- the tests --------------------------------------------------------------------------------------------

// A code typed into the prompt that the service does not know: the answer says so, in English, over the
// main window. (A run as root without a code ends at once unless it is a service run.)
TEST_F(ClientWindowsTest, AWrongCodeIsExplainedInEnglishOverTheMainWindow) {
  ClientRun run({});
  start(run, {"-service"});
  const pid_t pid = run.pid();
  ASSERT_TRUE(waitUntil([&] { return screen_.shown(pid, "Orvanta").has_value(); }, 30s));
  const auto main = *screen_.shown(pid, "Orvanta");
  // Before a session: the smaller size.
  EXPECT_EQ(main.frame.width, 400);
  EXPECT_EQ(main.frame.height, 300);
  readUntil([&]() -> std::optional<platform::Rect> { return main.frame; }, "prompt", {"session code"});

  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  injector->moveTo(main.frame.x + kCodeFieldX, main.frame.y + kCodeFieldY);
  injector->button(platform::PointerButton::left, true);
  injector->button(platform::PointerButton::left, false);
  for (const unsigned long key : {XK_1, XK_2, XK_3, XK_1, XK_2, XK_3, XK_1, XK_2, XK_3, XK_Return}) {
    injector->key(static_cast<uint32_t>(key), true, platform::InputInjector::KeyMode::key);
    injector->key(static_cast<uint32_t>(key), false, platform::InputInjector::KeyMode::key);
  }

  const std::string text = readUntil([&]() -> std::optional<platform::Rect> { return main.frame; },
                                     "wrong-code", {"session code is not valid"});
  EXPECT_NE(text.find("this session code is not valid. check the code and try again."), std::string::npos)
      << text;
  const auto sheets = screen_.questions(pid);
  ASSERT_FALSE(sheets.empty()) << "the answer has no sheet";
  expectCentredOn(sheets.back().frame, main.frame);
  // Below the window's menu bar: the sheet's button band covered part of the menu.
  EXPECT_GE(sheets.back().frame.y, main.frame.y + kMenuBarHeight)
      << describe(sheets.back().frame) << " covers the menu bar of " << describe(main.frame);
  expectEveryTextTranslated(text, run);
}

// Where a question of the running session shows: its own window (a sheet or a request window), else the main
// window.
std::optional<platform::Rect> questionArea(Screen& screen, pid_t pid) {
  const auto windows = screen.questions(pid);
  if (!windows.empty())
    return windows.back().frame;
  auto main = screen.shown(pid, "Orvanta");
  return main ? std::optional(main->frame) : std::nullopt;
}

TEST_F(ClientWindowsTest, TheDownloadQuestionListsTheTwoOfferedFilesWithItsCheckBoxAndAcceptFetchesThem) {
  ClientRun run({});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  run.serveFile("report.pdf", "the report's text");
  run.serveFile("notes.txt", "the notes' text");
  ASSERT_TRUE(run.technician({{"action", "offerFiles"},
                              {"files", Json::array({{{"name", "report.pdf"}, {"size", 2500000}},
                                                     {{"name", "notes.txt"}, {"size", 1200}}})}}));
  const pid_t pid = run.pid();
  const std::string text = readUntil([&] { return questionArea(screen_, pid); }, "download-question",
                                     {"report.pdf", "notes.txt", "accept"});
  for (const char* part : {"file transfer requested", "wants to send you files", "report.pdf", "2.5 mb",
                           "notes.txt", "allow future download requests", "cancel", "accept"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
  const auto main = screen_.shown(pid, "Orvanta");
  ASSERT_TRUE(main.has_value());
  const auto sheets = screen_.questions(pid);
  ASSERT_FALSE(sheets.empty()) << "the question has no sheet";
  expectCentredOn(sheets.back().frame, main->frame);
  // Its rounded frame over the main window, with no black corners around it.
  expectNoBlackCorners(
      screen_.capture(sheets.back().frame), sheets.back().frame,
      [&](const platform::Rect& pixel) { return screen_.capture(pixel); }, "download-question");
  expectEveryTextTranslated(text, run);

  // Return is Accept's key: the question goes and both files land.
  const platform::Rect sheet = sheets.back().frame;
  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  injector->moveTo(sheet.x + sheet.width / 2, sheet.y + 12);
  injector->button(platform::PointerButton::left, true);
  injector->button(platform::PointerButton::left, false);
  injector->key(static_cast<uint32_t>(XK_Return), true, platform::InputInjector::KeyMode::key);
  injector->key(static_cast<uint32_t>(XK_Return), false, platform::InputInjector::KeyMode::key);
  EXPECT_TRUE(waitUntil([&] { return screen_.questions(pid).empty(); }, 10s)) << "the question stayed";
  EXPECT_TRUE(waitUntil(
      [&] {
        return run.landedFile("report.pdf") == "the report's text" &&
               run.landedFile("notes.txt") == "the notes' text";
      },
      30s))
      << "the accepted files did not land";
}

// The desktop's file chooser on the session bus, answering every question with the files it was given.
class FileChooserPortal final {
 public:
  explicit FileChooserPortal(std::vector<std::string> uris) {
    bus_ = platform::ipc::openSessionBus().value_or(nullptr);
    if (!bus_)
      return;
    bus_->requestName("org.freedesktop.portal.Desktop");
    object_ = bus_->exportObject(
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.FileChooser",
        [this, uris = std::move(uris)](const platform::ipc::IncomingCall& call) {
          std::string token;
          if (call.arguments.size() == 3) {
            for (const auto& entry : call.arguments[2].children())
              if (entry.children()[0].asText() == "handle_token")
                token = entry.children()[1].children()[0].asText();
          }
          std::string sender = call.sender.substr(1);
          std::replace(sender.begin(), sender.end(), '.', '_');
          const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
          std::vector<platform::ipc::BusValue> list;
          for (const auto& uri : uris)
            list.push_back(platform::ipc::BusValue::string(uri));
          ++asked_;
          bus_->emitSignal(path, "org.freedesktop.portal.Request", "Response",
                           {platform::ipc::BusValue::uint32(0),
                            platform::ipc::BusValue::stringVariantDictionary(
                                {{"uris", platform::ipc::BusValue::array("s", list)}})});
          return platform::ipc::MethodResult{{}, {}, {platform::ipc::BusValue::objectPath(path)}};
        });
  }
  bool ok() const { return object_ != nullptr; }
  int asked() const { return asked_; }

 private:
  std::shared_ptr<platform::ipc::Bus> bus_;
  std::unique_ptr<platform::ipc::BusRegistration> object_;
  std::atomic<int> asked_{0};
};

TEST_F(ClientWindowsTest, TheBlockedFilesWindowGivesEachRefusedFileItsReason) {
  ClientRun run({.blockedFileTypes = "exe"});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  const fs::path files = run.root() / "files";
  const std::string longName = std::string(110, 'n') + ".txt";
  std::ofstream(files / "setup.exe") << "MZ";
  std::ofstream(files / longName) << "text";
  FileChooserPortal portal(
      {"file://" + (files / "setup.exe").string(), "file://" + (files / longName).string()});
  ASSERT_TRUE(portal.ok());
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const pid_t pid = run.pid();
  const auto main = sessionWindow(pid);
  ASSERT_TRUE(main.has_value()) << "the session screen did not size the main window";

  // The user opens the transferred files' entry and the upload button's chooser, with the mouse.
  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  const auto click = [&](int x, int y) {
    injector->moveTo(x, y);
    injector->button(platform::PointerButton::left, true);
    injector->button(platform::PointerButton::left, false);
  };
  // The window has its size before its content is laid out for it: the click waits for the navigation a
  // person would click on.
  ASSERT_TRUE(waitUntil([&] { return navigationInPlace(*main); }, 30s))
      << "the navigation never showed below a status bar of one row";
  // The navigation's second entry ("Files"), then the panel's "Upload Files" button at its top left.
  click(main->frame.x + kNavigationX, main->frame.y + kFilesEntryY);
  // What the failure message names: the pointer's top-level window, where the server sent the click.
  const unsigned long clickedWindow = screen_.underPointer();
  const std::string pane =
      readUntil([&] { return screen_.shown(pid, "Orvanta") ? std::optional(main->frame) : std::nullopt; },
                "files-pane", {"upload files"});
  std::string shownWindows;
  for (const auto& window : screen_.windowsOf(pid))
    shownWindows += "\n  '" + window.title + "' " + describe(window.frame) +
                    (window.mapped ? " mapped" : "") + (window.overlay ? " overlay" : "") +
                    (window.frameless ? " frameless" : "") + " input rectangles " +
                    std::to_string(screen_.inputRectangles(window.id)) +
                    (window.id == clickedWindow ? ", took the click" : "");
  ASSERT_NE(pane.find("upload files"), std::string::npos)
      << "the Files entry did not open the files pane:\n"
      << pane << "\nthe client's windows:" << shownWindows;
  click(main->frame.x + kUploadButtonX, main->frame.y + kUploadButtonY);
  ASSERT_TRUE(waitUntil([&] { return portal.asked() > 0; }, 10s)) << "the file chooser was never asked";

  const std::string text = readUntil([&] { return questionArea(screen_, pid); }, "blocked-files",
                                     {"cannot be sent", "setup.exe", "file type"});
  for (const char* part : {"these files cannot be sent", "setup.exe", "this file type may not be sent",
                           "the file name is longer than 100 characters", "ok"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
  const auto windows = screen_.questions(pid);
  ASSERT_FALSE(windows.empty()) << "the refused files have no window of their own";
  // The whole notice shows: down the window's middle, its OK button (the one blue control there) ends above
  // the window's bottom edge, with the notice's own background and border below it.
  const platform::Image picture = screen_.capture(windows.back().frame);
  int lastBlueRow = -1;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* pixel = picture.pixel(picture.width / 2, y);
    if (pixel[2] > pixel[0] + 60)
      lastBlueRow = y;
  }
  ASSERT_GE(lastBlueRow, 0) << "no OK button down the middle of " << describe(windows.back().frame);
  EXPECT_LT(lastBlueRow, picture.height - 8)
      << "the OK button runs into the bottom edge of " << describe(windows.back().frame) << ": it is cut off";
  // Centred on the main window, then 20 points right and down.
  expectCentredOn({windows.back().frame.x - 20, windows.back().frame.y - 20, windows.back().frame.width,
                   windows.back().frame.height},
                  main->frame);
  expectEveryTextTranslated(text, run);
}

// A technician offers two files of 5 bytes and serves 64 MiB under each name: one with that length announced,
// one in chunks without a length. The unattended client downloads without asking; it refuses the first at its
// announced length and stops the second at the offered size. Each file fails with the reason in its row of the
// Files pane, nothing of either stays on disk (neither in the session's folder nor as a temporary file), and
// the log holds a few lines for each file, not one for each piece that arrived.
TEST_F(ClientWindowsTest, AFileLargerThanOfferedFailsWithItsReasonAndLeavesNothing) {
  ClientRun run({.ownTemporaryFolder = true});
  start(run, {"code=" + run.code(), "confirmconsent=false", "unattended=true"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  constexpr int64_t kServed = int64_t{64} << 20;
  ASSERT_TRUE(run.serveFile({{"name", "report.pdf"}, {"size", kServed}}));
  ASSERT_TRUE(run.serveFile({{"name", "notes.txt"}, {"size", kServed}, {"announce", false}}));
  ASSERT_TRUE(run.technician({{"action", "offerFiles"},
                              {"files", Json::array({{{"name", "report.pdf"}, {"size", 5}},
                                                     {{"name", "notes.txt"}, {"size", 5}}})}}));
  const auto failed = [&](const std::string& log, const std::string& name) {
    return log.find("httpCode: -1103) for file: " + name) != std::string::npos;
  };
  std::string log;
  ASSERT_TRUE(waitUntil(
      [&] {
        log = run.log();
        return failed(log, "report.pdf") && failed(log, "notes.txt");
      },
      60s))
      << "the files did not fail as larger than offered; the client's log ends with:\n"
      << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);

  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(run.root())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() &&
        (name.find("report") != std::string::npos || name.find("notes") != std::string::npos ||
         name.starts_with("orvanta-download-")))
      left.push_back(entry.path().string() + " (" + std::to_string(entry.file_size()) + " bytes)");
  }
  EXPECT_TRUE(left.empty()) << "left on disk: " << ::testing::PrintToString(left);

  std::size_t lines = 0;
  std::size_t at = 0;
  for (std::size_t end = log.find('\n'); end != std::string::npos; at = end + 1, end = log.find('\n', at)) {
    const std::string_view line(log.data() + at, end - at);
    if (line.find("report.pdf") != std::string_view::npos || line.find("notes.txt") != std::string_view::npos)
      ++lines;
  }
  EXPECT_LT(lines, 60u) << "the log has " << lines << " lines about the two files";

  // The person opens the Files entry and reads why each file is not there.
  const pid_t pid = run.pid();
  const auto main = sessionWindow(pid);
  ASSERT_TRUE(main.has_value()) << "the session screen did not size the main window";
  ASSERT_TRUE(waitUntil([&] { return navigationInPlace(*main); }, 30s))
      << "the navigation never showed below a status bar of one row";
  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  injector->moveTo(main->frame.x + kNavigationX, main->frame.y + kFilesEntryY);
  injector->button(platform::PointerButton::left, true);
  injector->button(platform::PointerButton::left, false);
  const std::string pane =
      readUntil([&] { return screen_.shown(pid, "Orvanta") ? std::optional(main->frame) : std::nullopt; },
                "files-larger-than-offered", {"report.pdf", "notes.txt", "larger than offered, not kept"});
  for (const char* part : {"report.pdf", "notes.txt", "larger than offered, not kept"})
    EXPECT_NE(pane.find(part), std::string::npos) << part << " in:\n" << pane;
  expectEveryTextTranslated(pane, run);
}

// A desktop without a file chooser on its bus (this private bus has none): "Upload Files" shows the toolkit's
// own file dialog, opened on the home folder, and the file picked there is uploaded.
TEST_F(ClientWindowsTest, WithoutADesktopFileChooserUploadFilesShowsTheToolkitDialog) {
  ClientRun run({});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  const std::string content = "the toolkit dialog's file";
  std::ofstream(run.root() / "home" / "notes-for-upload.txt") << content;
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const pid_t pid = run.pid();
  const auto main = sessionWindow(pid);
  ASSERT_TRUE(main.has_value()) << "the session screen did not size the main window";

  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  const auto click = [&](int x, int y) {
    injector->moveTo(x, y);
    injector->button(platform::PointerButton::left, true);
    injector->button(platform::PointerButton::left, false);
  };
  ASSERT_TRUE(waitUntil([&] { return navigationInPlace(*main); }, 30s))
      << "the navigation never showed below a status bar of one row";
  click(main->frame.x + kNavigationX, main->frame.y + kFilesEntryY);
  const auto mainArea = [&]() -> std::optional<platform::Rect> { return main->frame; };
  const std::string pane = readUntil(mainArea, "files-pane-no-chooser", {"upload files"});
  ASSERT_NE(pane.find("upload files"), std::string::npos) << pane;
  click(main->frame.x + kUploadButtonX, main->frame.y + kUploadButtonY);

  // The dialog opens on the home folder, with its buttons. (The file's row is the current one, drawn in the
  // toolkit's highlighted text, too pale for the text recognizer.)
  const std::string dialog = readUntil(mainArea, "toolkit-file-dialog", {"upload files", "home", "cancel"});
  for (const char* part : {"upload files", "home", "cancel"})
    EXPECT_NE(dialog.find(part), std::string::npos) << part << " in:\n" << dialog;
  EXPECT_NE(run.log().find("No desktop file chooser: the toolkit's file dialog is shown."),
            std::string::npos);

  // The only file is the current entry: Return picks it, and it goes to the service.
  injector->key(XK_Return, true, platform::InputInjector::KeyMode::key);
  injector->key(XK_Return, false, platform::InputInjector::KeyMode::key);
  Json requests;
  const bool uploaded = waitUntil(
      [&] {
        requests = run.fileRequests();
        if (!requests.is_array())
          return false;
        // The multipart body holds the picked file's name and content.
        return std::any_of(requests.begin(), requests.end(), [&](const Json& request) {
          if (request.value("url", "").find("uploadFile") == std::string::npos)
            return false;
          const auto body = base64Decode(request.value("body", ""));
          const std::string text = body ? std::string(body->begin(), body->end()) : std::string();
          return text.find("notes-for-upload.txt") != std::string::npos &&
                 text.find(content) != std::string::npos;
        });
      },
      30s);
  EXPECT_TRUE(uploaded) << "no upload reached the service: " << requests.dump().substr(0, 2000)
                        << "\nthe window read:\n"
                        << reader_.read(screen_.capture(main->frame), "toolkit-file-dialog-after-return");
  expectEveryTextTranslated(dialog, run);

  // The service lists the upload on its files channel as the person's own file, while it takes the upload.
  // The Files pane keeps the file in one row, sent by the person, once the upload has ended.
  ASSERT_TRUE(waitUntil(
      [&] {
        const Json report = run.report();
        return report.contains("uploadsListed") && report["uploadsListed"].size() == 1;
      },
      30s))
      << "the service never listed the upload: " << run.report().dump().substr(0, 2000);
  const auto rows = [](const std::string& text) {
    std::size_t count = 0;
    for (auto at = text.find("notes-for-upload"); at != std::string::npos;
         at = text.find("notes-for-upload", at + 1))
      ++count;
    return count;
  };
  std::string listed;
  const bool oneRow = waitUntil(
      [&] {
        listed = reader_.read(screen_.capture(main->frame), "files-pane-uploaded");
        return rows(listed) == 1 && listed.find("from: user") != std::string::npos &&
               run.log().find("File uploaded (notes-for-upload.txt)") != std::string::npos;
      },
      30s);
  EXPECT_TRUE(oneRow) << "the uploaded file is not one row from the person in the Files pane:\n" << listed;
  expectEveryTextTranslated(listed, run);
}

// The copy the agent starts hidden: the agent's requests show the main window (at the size of a running
// session) and hide it again, and ask for the separate file-transfer window.
TEST_F(ClientWindowsTest, TheAgentShowsAndHidesTheHiddenClientAndOpensItsFileTransferWindow) {
  Agent agent;
  ASSERT_TRUE(agent.ok());
  ClientRun run({.insideAgent = true});
  start(run, {"code=" + run.code(), "hideUI=true", "confirmconsent=false"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const pid_t pid = run.pid();
  EXPECT_FALSE(screen_.shown(pid, "Orvanta").has_value()) << "the hidden client shows a main window";

  agent.post(N::showUIRequest);
  ASSERT_TRUE(waitUntil([&] { return screen_.shown(pid, "Orvanta").has_value(); }, kBuiltWindowTimeout));
  // Built by hand during a connected session: the session's size, resizable.
  ASSERT_TRUE(waitUntil(
      [&] {
        auto main = screen_.shown(pid, "Orvanta");
        return main && main->frame.width == kSessionWidth && main->frame.height == kSessionHeight;
      },
      10s));
  const auto shown = *screen_.shown(pid, "Orvanta");
  EXPECT_FALSE(shown.skipsTaskbar);
  const std::string text =
      readUntil([&]() -> std::optional<platform::Rect> { return shown.frame; }, "agent-shown", {"home"});
  expectEveryTextTranslated(text, run);

  agent.post(N::hideUIRequest);
  ASSERT_TRUE(waitUntil([&] { return !screen_.shown(pid, "Orvanta").has_value(); }, 10s));

  agent.post(N::showFileTransferWindowRequest);
  ASSERT_TRUE(
      waitUntil([&] { return screen_.shown(pid, "File Transfer").has_value(); }, kBuiltWindowTimeout));
  const auto transfer = *screen_.shown(pid, "File Transfer");
  EXPECT_EQ(transfer.frame.width, 480);
  EXPECT_EQ(transfer.frame.height, 360);
  const std::string panel = readUntil([&]() -> std::optional<platform::Rect> { return transfer.frame; },
                                      "agent-file-transfer", {"upload files"});
  EXPECT_NE(panel.find("upload files"), std::string::npos) << panel;
  EXPECT_FALSE(screen_.shown(pid, "Orvanta").has_value()) << "the main window came with it";

  // The session ends: the file-transfer window goes with it.
  ASSERT_TRUE(run.technician({{"action", "end"}}));
  EXPECT_TRUE(waitUntil([&] { return !screen_.shown(pid, "File Transfer").has_value(); }, 20s));
}

// A screen reader on the desktop hears the brief log's announcements: with the accessibility bus up (the
// session bus starts it) and a screen reader on, the line that the technician joined reaches the bus as the
// name of an alert of the client's that shows, as a listener registered like a screen reader receives it.
TEST_F(ClientWindowsTest, ABriefLogAnnouncementReachesTheAccessibilityBus) {
  // The bus launcher keeps the switches below in the user's settings, which outlive this bus (and would turn
  // the accessibility bridge on in every later program of this user): here they stay in its memory.
  const auto memory =
      runCommand({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                  "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.UpdateActivationEnvironment",
                  "{'GSETTINGS_BACKEND': 'memory'}"});
  ASSERT_TRUE(memory.exited && memory.status == 0) << memory.output;
  for (const char* property : {"IsEnabled", "ScreenReaderEnabled"}) {
    const auto set = runCommand({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                 "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                                 "org.a11y.Status", property, "<true>"});
    ASSERT_TRUE(set.exited && set.status == 0) << property << ": " << set.output;
  }
  ChildProcess listener;
  ASSERT_TRUE(listener.start({ORVANTA_ATSPI_EVENT_LISTENER}));
  ASSERT_EQ(listener.readLine(30s).value_or(""), "listening");

  ClientRun run({});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const std::string joined = "Technician joined";
  bool named = false;
  bool shown = false;
  std::vector<std::string> heard;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!(named && shown) && std::chrono::steady_clock::now() < deadline) {
    const auto line = listener.readLine(5s);
    if (!line)
      continue;
    if (heard.size() < 200)
      heard.push_back(*line);
    if (line->find(joined) == std::string::npos)
      continue;
    // An alert: the brief log's own line on the screen reaches the bus too, as text.
    named = named || line->starts_with("object:property-change:accessible-name\talert\t");
    shown = shown || line->starts_with("object:state-changed:showing\talert\t");
  }
  EXPECT_TRUE(named && shown) << "the accessibility bus carried:\n" << ::testing::PrintToString(heard);
}

// A session that ends while another program's window lies over the client's: the end must not stay hidden,
// the main window comes up above that window.
TEST_F(ClientWindowsTest, TheEndOfASessionBringsTheMainWindowAboveAnotherProgramsWindow) {
  ClientRun run({});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const pid_t pid = run.pid();
  const auto main = sessionWindow(pid);
  ASSERT_TRUE(main.has_value()) << "the session screen did not size the main window";
  const unsigned long other = screen_.cover(main->frame);
  ASSERT_TRUE(screen_.above(other, main->id));

  ASSERT_TRUE(run.technician({{"action", "end"}}));
  EXPECT_TRUE(waitUntil([&] { return screen_.above(main->id, other); }, 20s))
      << "the session's end stayed behind the other window";
  Reader::keep(screen_.capture(main->frame), "session-end-revealed");
}

// Files offered while another program's window lies over the client's: the download question opens in a
// window of its own, and the main window comes up above the other window with the question above it.
TEST_F(ClientWindowsTest, AFileOfferBringsTheMainWindowAboveAnotherProgramsWindow) {
  ClientRun run({});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const pid_t pid = run.pid();
  const auto main = sessionWindow(pid);
  ASSERT_TRUE(main.has_value()) << "the session screen did not size the main window";
  const unsigned long other = screen_.cover(main->frame);
  ASSERT_TRUE(screen_.above(other, main->id));

  ASSERT_TRUE(run.technician(
      {{"action", "offerFiles"}, {"files", Json::array({{{"name", "report.pdf"}, {"size", 5}}})}}));
  ASSERT_TRUE(waitUntil([&] { return !screen_.questions(pid).empty(); }, 20s))
      << "the download question has no window of its own";
  const auto question = screen_.questions(pid).back();
  EXPECT_TRUE(waitUntil([&] { return screen_.above(main->id, other); }, 20s))
      << "the main window stayed behind the other window";
  EXPECT_TRUE(waitUntil([&] { return screen_.above(question.id, main->id); }, 20s))
      << "the download question is not above the main window";
  Reader::keep(screen_.capture(main->frame), "file-offer-revealed");
}

// A person drags the home pane's divider up with the mouse: the brief log under it opens (it shows its newest
// line only while collapsed) and takes the height the divider gave it.
TEST_F(ClientWindowsTest, DraggingTheHomeDividerUpOpensTheBriefLog) {
  ClientRun run({});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const auto main = sessionWindow(run.pid());
  ASSERT_TRUE(main.has_value()) << "the session screen did not size the main window";
  ASSERT_TRUE(waitUntil([&] { return navigationInPlace(*main); }, 30s));
  const platform::Rect frame = main->frame;
  // The home pane below the chat's input row, right of the navigation: the collapsed log's one line.
  const platform::Rect lower{frame.x + kHomePaneX, frame.y + kHomeLowerTop, frame.width - kHomePaneX,
                             frame.height - kHomeLowerTop};
  // Collapsed, it shows the newest line, whichever of the session's lines that is by the time the window is
  // read: a line with its time of day.
  std::string before;
  const std::regex timeOfDay("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
  const auto showsALine = [&] { return std::regex_search(before, timeOfDay); };
  waitUntil(
      [&] {
        before = reader_.read(screen_.capture(lower), "home-before-drag");
        return showsALine() && before.find("connected to server") == std::string::npos;
      },
      30s);
  ASSERT_TRUE(showsALine()) << before;
  EXPECT_EQ(before.find("connected to server"), std::string::npos) << "the log is open already:\n" << before;

  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  const int x = frame.x + frame.width / 2;
  int y = frame.y + frame.height - kCollapsedLogHeight - 1;
  injector->moveTo(x, y);
  injector->button(platform::PointerButton::left, true);
  for (int step = 0; step < kDividerDragSteps; ++step) {
    y -= kDividerDragStep;
    injector->moveTo(x, y);
    std::this_thread::sleep_for(30ms);
  }
  injector->button(platform::PointerButton::left, false);

  // Opened, the log shows its earlier lines too, where the chat was before.
  const std::string after = readUntil([&]() -> std::optional<platform::Rect> { return lower; },
                                      "home-after-drag", {"connected to server", "technician joined"});
  EXPECT_NE(after.find("connected to server"), std::string::npos) << after;
  EXPECT_NE(after.find("technician joined"), std::string::npos) << after;
  Reader::keep(screen_.capture(frame), "home-after-drag-window");
}

// The copy the agent starts with its window: the agent's hide withdraws it with its task-bar entry, its show
// brings it back.
TEST_F(ClientWindowsTest, TheAgentHidesAndShowsTheWindowedClient) {
  Agent agent;
  ASSERT_TRUE(agent.ok());
  ClientRun run({.insideAgent = true});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const pid_t pid = run.pid();
  ASSERT_TRUE(waitUntil([&] { return screen_.shown(pid, "Orvanta").has_value(); }, 10s));
  EXPECT_FALSE(screen_.shown(pid, "Orvanta")->skipsTaskbar);

  agent.post(N::hideUIRequest);
  ASSERT_TRUE(waitUntil([&] { return !screen_.shown(pid, "Orvanta").has_value(); }, 10s));
  // The overlays (the border around the shared screen) are no task-bar entries in any case.
  for (const auto& window : screen_.windowsOf(pid))
    if (window.title == "Orvanta" && !window.overlay)
      EXPECT_TRUE(window.skipsTaskbar) << "a hidden client keeps its task-bar entry";

  // A user starts the client on the same display while the agent keeps this copy hidden: the new copy
  // ends every other windowed copy, but not one the agent hid with its session.
  {
    ChildProcess user;
    ASSERT_TRUE(startUserCopy(run, user));
    // It starts its session logic once no other copy it must end is left.
    EXPECT_TRUE(waitUntil(
        [&] {
          const auto log = processLogFile(run.root() / "shared", user.pid());
          return log && readTextFile(*log).find("configureServices") != std::string::npos;
        },
        30s))
        << "the user's copy did not start";
    EXPECT_EQ(run.waitExit(1s), std::nullopt) << "the user's start ended the hidden copy";
    user.stop();
  }

  agent.post(N::showUIRequest);
  ASSERT_TRUE(waitUntil([&] { return screen_.shown(pid, "Orvanta").has_value(); }, 10s));
  EXPECT_TRUE(waitUntil([&] { return !screen_.shown(pid, "Orvanta")->skipsTaskbar; }, 5s));

  // Shown again, it is an ordinary windowed copy: the next start of the user's ends it.
  ChildProcess user;
  ASSERT_TRUE(startUserCopy(run, user));
  EXPECT_NE(run.waitExit(30s), std::nullopt) << "the shown copy was spared";
  user.stop();
}

// While the screen is shared the status bar says which one, as a person names it: the virtual server's only
// monitor has no name of its own, so it is screen 1.
TEST_F(ClientWindowsTest, TheStatusBarSaysWhichScreenIsShared) {
  ClientRun run({});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const auto main = sessionWindow(run.pid());
  ASSERT_TRUE(main.has_value()) << "the session screen did not size the main window";
  const auto bar = [&]() -> std::optional<platform::Rect> {
    return platform::Rect{main->frame.x, main->frame.y + kStatusBarTop, main->frame.width, kStatusBarHeight};
  };
  const std::string text = readUntil(bar, "status-bar-sharing", {"sharing"});
  EXPECT_NE(text.find("sharing screen 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("screen screen"), std::string::npos) << text;
  expectEveryTextTranslated(text, run);
}

// A keyboard user pauses the screen sharing and stops the technician's control from the status bar, with Tab
// and Space on the machine's own keyboard; the same keys injected by the technician do nothing there.
TEST_F(ClientWindowsTest, TheKeyboardAlonePausesTheSessionAndStopsRemoteControl) {
  ClientRun run({});
  start(run, {"code=" + run.code(), "confirmconsent=false", "unattended=true"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const pid_t pid = run.pid();
  ASSERT_TRUE(run.technician({{"action", "requestControl"}}));
  ASSERT_TRUE(waitUntil([&] { return !run.report()["grant"].is_null(); }, 30s)) << run.report().dump();
  const auto main = sessionWindow(pid);
  ASSERT_TRUE(main.has_value()) << "the session screen did not size the main window";
  const auto bar = [&]() -> std::optional<platform::Rect> {
    return platform::Rect{main->frame.x, main->frame.y + kStatusBarTop, main->frame.width, kStatusBarHeight};
  };
  readUntil(bar, "status-bar-controlled", {"pause", "stop control"});

  SecondMaster local;
  ASSERT_TRUE(local.ok());
  // The local keyboard types into the window its pointer is over: a click on the status bar's empty middle.
  local.click(main->frame.x + main->frame.width * 3 / 4,
              main->frame.y + kStatusBarTop + kStatusBarHeight / 2);
  for (int i = 0; i < kTabsToPause; ++i)
    local.key(XK_Tab);

  // The technician's Space on the focused button does nothing.
  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  injector->key(XK_space, true, platform::InputInjector::KeyMode::key);
  injector->key(XK_space, false, platform::InputInjector::KeyMode::key);
  std::this_thread::sleep_for(1s);
  std::string text = reader_.read(screen_.capture(*bar()), "status-bar-injected-space");
  EXPECT_EQ(text.find("resume"), std::string::npos) << text;

  local.key(XK_space);
  // The button offers to resume now: its own words say so.
  std::string button;
  EXPECT_TRUE(waitUntil(
      [&] {
        const platform::Image buttons = redButtonsOf(screen_.capture(*bar()));
        button = buttons.empty() ? std::string() : reader_.read(buttons, "status-bar-paused-button");
        return button.find("resume") != std::string::npos;
      },
      30s))
      << button;
  // The focused button's tip (the keyboard user's help) shows above the bar, not over the button.
  const auto aboveBar = [&]() -> std::optional<platform::Rect> {
    return platform::Rect{main->frame.x, main->frame.y + kStatusBarTop - 26, main->frame.width, 28};
  };
  const std::string tip = readUntil(aboveBar, "status-bar-paused-tip", {"resume sharing your screen"});
  EXPECT_NE(tip.find("resume sharing your screen"), std::string::npos) << tip;
  text = reader_.read(screen_.capture(*bar()), "status-bar-paused");
  EXPECT_NE(text.find("session paused"), std::string::npos) << text;
  EXPECT_EQ(text.find("sharing your screen"), std::string::npos)
      << "the pause button's tip covers it: " << text;
  Reader::keep(screen_.capture(main->frame), "session-paused");
  // The technician's side sees the stream paused: the room's shared state says so.
  Json state;
  EXPECT_TRUE(waitUntil(
      [&] {
        state = run.report()["state"];
        return state.is_object() && state.value("stream", "") == "paused";
      },
      10s))
      << state.dump();

  // The stop button comes next.
  local.key(XK_Tab);
  local.key(XK_space);
  EXPECT_TRUE(waitUntil(
      [&] {
        text = reader_.read(screen_.capture(*bar()), "status-bar-stopped");
        return text.find("stop control") == std::string::npos;
      },
      15s))
      << text;
  expectEveryTextTranslated(text, run);
}

// ---- on the desktops people run -------------------------------------------------------------------------------

// A window of the client wherever a manager put it (a reparenting manager puts it in a frame of its own), at
// its place on the screen.
struct PlacedWindow {
  unsigned long id = 0;
  std::string title;
  platform::Rect frame;
  bool overlay = false;
  // Asks for no decorations: a request window or a sheet.
  bool frameless = false;
};

// What the screen shows, read from the root window as a person sees it, beside what a window drew itself (under
// a compositor its own off-screen picture). Nothing here redirects a window: the pictures are the server's and
// the desktop's doing alone.
class ShownScreen final {
 public:
  ShownScreen() : display_(XOpenDisplay(nullptr)) {
    if (XErrorHandler previous = XSetErrorHandler(screenErrorHandler); previous != screenErrorHandler)
      screenPreviousErrorHandler = previous;
  }
  ~ShownScreen() {
    if (display_)
      XCloseDisplay(display_);
  }
  ShownScreen(const ShownScreen&) = delete;
  ShownScreen& operator=(const ShownScreen&) = delete;

  bool ok() const { return display_ != nullptr; }
  std::pair<int, int> size() const {
    return {DisplayWidth(display_, DefaultScreen(display_)),
            DisplayHeight(display_, DefaultScreen(display_))};
  }

  // The viewable windows of `pid`, anywhere in the tree, bottom to top among siblings.
  std::vector<PlacedWindow> windowsOf(pid_t pid) {
    std::vector<PlacedWindow> found;
    collect(DefaultRootWindow(display_), pid, found, 0);
    return found;
  }

  // The screen's picture of `region`; empty when it cannot be read.
  platform::Image shown(const platform::Rect& region) { return picture(DefaultRootWindow(display_), region); }
  // The window's own picture, all of it.
  platform::Image own(const PlacedWindow& window) {
    return picture(window.id, {0, 0, window.frame.width, window.frame.height});
  }

 private:
  void collect(Window parent, pid_t pid, std::vector<PlacedWindow>& found, int depth) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (depth > 4 || !XQueryTree(display_, parent, &root, &up, &children, &count))
      return;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
        continue;
      if (pidOf(children[i]) == pid) {
        PlacedWindow window;
        window.id = children[i];
        window.title = titleOf(children[i]);
        window.overlay = attributes.override_redirect != 0;
        // Motif hints: flags bit 2, decorations 0.
        const std::string hints = property(children[i], "_MOTIF_WM_HINTS", AnyPropertyType);
        if (hints.size() >= 3 * sizeof(long)) {
          long values[3] = {};
          std::memcpy(values, hints.data(), sizeof(values));
          window.frameless = (values[0] & 2) != 0 && values[2] == 0;
        }
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, children[i], DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        window.frame = {x, y, attributes.width, attributes.height};
        found.push_back(window);
      } else {
        collect(children[i], pid, found, depth + 1);
      }
    }
    if (children)
      XFree(children);
  }

  platform::Image picture(Window window, const platform::Rect& region) {
    XImage* image =
        XGetImage(display_, window, region.x, region.y, region.width, region.height, AllPlanes, ZPixmap);
    if (!image)
      return {};
    platform::Image picture(region.width, region.height);
    const auto channel = [](unsigned long value, unsigned long mask) {
      if (mask == 0)
        return uint8_t{0};
      while ((mask & 1) == 0) {
        mask >>= 1;
        value >>= 1;
      }
      return static_cast<uint8_t>((value & mask) * 255 / mask);
    };
    for (int y = 0; y < region.height; ++y)
      for (int x = 0; x < region.width; ++x) {
        const unsigned long value = XGetPixel(image, x, y);
        uint8_t* pixel = picture.pixel(x, y);
        pixel[0] = channel(value, image->red_mask);
        pixel[1] = channel(value, image->green_mask);
        pixel[2] = channel(value, image->blue_mask);
        pixel[3] = 0xff;
      }
    XDestroyImage(image);
    return picture;
  }

  std::string property(Window window, const char* name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False, type,
                           &actualType, &format, &items, &after, &data) == Success &&
        data) {
      const size_t bytes = format == 8 ? items : format == 32 ? items * sizeof(long) : 0;
      value.assign(reinterpret_cast<char*>(data), bytes);
    }
    if (data)
      XFree(data);
    return value;
  }

  pid_t pidOf(Window window) {
    const std::string value = property(window, "_NET_WM_PID", XA_CARDINAL);
    if (value.size() != sizeof(long))
      return 0;
    long pid = 0;
    std::memcpy(&pid, value.data(), sizeof(long));
    return static_cast<pid_t>(pid);
  }

  std::string titleOf(Window window) {
    return property(window, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False));
  }

  Display* display_;
};

// The share of the pixels of two pictures of one size that look alike (each channel within 24).
double alike(const platform::Image& one, const platform::Image& other) {
  if (one.width != other.width || one.height != other.height || one.empty())
    return 0;
  long same = 0;
  for (int y = 0; y < one.height; ++y)
    for (int x = 0; x < one.width; ++x) {
      const uint8_t* a = one.pixel(x, y);
      const uint8_t* b = other.pixel(x, y);
      if (std::abs(a[0] - b[0]) <= 24 && std::abs(a[1] - b[1]) <= 24 && std::abs(a[2] - b[2]) <= 24)
        ++same;
    }
  return static_cast<double>(same) / (static_cast<double>(one.width) * one.height);
}

bool red(const uint8_t* pixel) {
  return pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60;
}

// The client on a desktop of each kind: the red frame around the shared screen and the session's questions
// as the screen shows them, whether a manager, a compositor or nothing stands between the client and it.
class ClientOnDesktopTest : public ClientWindowsTest, public ::testing::WithParamInterface<DesktopKind> {
 protected:
  void SetUp() override {
    ClientWindowsTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
      return;
    ASSERT_TRUE(shown_.ok());
    const std::string error = desktop_.start(GetParam());
    ASSERT_TRUE(error.empty()) << error;
  }
  void TearDown() override { desktop_.stop(); }

  // The topmost question window of `pid` (a request window or a sheet), once it is there.
  std::optional<PlacedWindow> question(pid_t pid) {
    std::optional<PlacedWindow> found;
    for (const auto& window : shown_.windowsOf(pid))
      if (!window.overlay && window.frameless && window.frame.width > 50 && window.frame.height > 50)
        found = window;
    return found;
  }

  // The question reads `wanted` on the screen, and what the screen shows at its place is what it drew: not
  // black, not the window beneath. Its corners show no black the desktop does not have there.
  void expectShownOnScreen(pid_t pid, const std::string& name, const std::vector<std::string>& wanted) {
    expectShownOnScreen([&] { return question(pid); }, name, wanted);
  }
  // The same for the window `find` gives.
  void expectShownOnScreen(const std::function<std::optional<PlacedWindow>()>& find,
                           const std::string& name,
                           const std::vector<std::string>& wanted) {
    std::optional<PlacedWindow> window;
    ASSERT_TRUE(waitUntil([&] { return (window = find()).has_value(); }, kBuiltWindowTimeout))
        << name << ": no such window";
    const std::string text = readUntil(
        [&]() -> std::optional<platform::Rect> {
          window = find();
          return window ? std::optional(window->frame) : std::nullopt;
        },
        name + "-" + desktopName(GetParam()), wanted);
    for (const auto& part : wanted)
      EXPECT_NE(text.find(part), std::string::npos) << part << " on the screen, in:\n" << text;
    ASSERT_TRUE(window.has_value());
    // The window has finished drawing once its own picture stays the same at the same place (a manager may
    // still move or size it after it first showed).
    platform::Image own;
    waitUntil(
        [&] {
          const auto now = find();
          if (!now)
            return false;
          const bool samePlace = now->frame == window->frame;
          window = now;
          platform::Image again = shown_.own(*window);
          const bool settled = samePlace && !again.empty() && again == own;
          own = std::move(again);
          return settled;
        },
        10s);
    double share = 0;
    platform::Image screen;
    waitUntil(
        [&] {
          screen = shown_.shown(window->frame);
          share = alike(screen, own);
          return share > 0.9;
        },
        10s);
    Reader::keep(own, name + "-own-" + desktopName(GetParam()));
    if (share <= 0.9)
      Reader::keep(screen, name + "-screen-" + desktopName(GetParam()));
    EXPECT_GT(share, 0.9) << name << ": the screen shows another picture than the window drew, "
                          << describe(window->frame);
    ASSERT_FALSE(screen.empty());
    expectNoBlackCorners(
        screen, window->frame, [&](const platform::Rect& pixel) { return shown_.shown(pixel); }, name);
  }

  Desktop desktop_;
  ShownScreen shown_;
};

TEST_P(ClientOnDesktopTest, TheFrameAndTheSessionQuestionsShowOnTheScreen) {
  ClientRun run({});
  start(run, {"code=" + run.code(), "confirmconsent=false"});
  ASSERT_TRUE(run.sessionRuns()) << run.report().dump();
  const pid_t pid = run.pid();

  // The red ring around the shared screen (the whole of the virtual screen), one window of it, seen on the
  // screen in the middle of each edge.
  const int width = shown_.size().first;
  const int height = shown_.size().second;
  const std::pair<int, int> edges[] = {
      {1, height / 2}, {width - 2, height / 2}, {width / 2, 1}, {width / 2, height - 2}};
  EXPECT_TRUE(waitUntil(
      [&] {
        for (const auto& [x, y] : edges) {
          const platform::Image pixel = shown_.shown({x, y, 1, 1});
          if (pixel.empty() || !red(pixel.pixel(0, 0)))
            return false;
        }
        return true;
      },
      30s))
      << "the red frame does not show on the screen";
  int frames = 0;
  for (const auto& window : shown_.windowsOf(pid))
    if (window.overlay && window.title == "Orvanta" && window.frame.width == width &&
        window.frame.height == height)
      ++frames;
  EXPECT_EQ(frames, 1) << "windows of the red frame";
  // The shared screen's middle is not covered by it.
  const platform::Image middle = shown_.shown({width / 2, height / 2, 1, 1});
  ASSERT_FALSE(middle.empty());
  EXPECT_FALSE(red(middle.pixel(0, 0)));

  // The main window shows what it drew.
  const auto main = [&]() -> std::optional<PlacedWindow> {
    for (const auto& window : shown_.windowsOf(pid))
      if (!window.overlay && !window.frameless && window.title == "Orvanta")
        return window;
    return std::nullopt;
  };
  ASSERT_TRUE(waitUntil([&] { return main().has_value(); }, 30s));
  // What the session screen says, not what the window showed before it (a compositor that stopped drawing
  // the screen under the red ring kept the code prompt there).
  const std::string session = readUntil([&] { return main() ? std::optional(main()->frame) : std::nullopt; },
                                        "session-" + desktopName(GetParam()), {"sharing screen"});
  EXPECT_NE(session.find("sharing screen"), std::string::npos) << session;

  // The technician asks for control: the request window, on the screen.
  ASSERT_TRUE(run.technician({{"action", "requestControl"}}));
  expectShownOnScreen(pid, "remote-control-request", {"remote control request", "your mouse and keyboard"});
  // The main window beneath still shows what it drew (it went black with the question once).
  if (const auto window = main()) {
    const platform::Image own = shown_.own(*window);
    const platform::Image screen = shown_.shown(window->frame);
    long blackPixels = 0;
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x)
        blackPixels += black(screen.pixel(x, y)) && !black(own.pixel(x, y)) ? 1 : 0;
    EXPECT_LT(blackPixels, static_cast<long>(screen.width) * screen.height / 10)
        << "the main window shows black where it drew something else";
  }

  // The network goes: the question whether to try again, a sheet over the request window.
  run.dropService();
  expectShownOnScreen(pid, "lost-connection", {"connection to the session was lost", "try again"});
  // Its edge shows against what lies beneath: its white lower half ran into the white request window.
  const auto sheet = question(pid);
  ASSERT_TRUE(sheet.has_value());
  const platform::Rect& frame = sheet->frame;
  const platform::Image inner = shown_.shown({frame.x + frame.width / 2, frame.y + frame.height - 1, 1, 1});
  const platform::Image outer = shown_.shown({frame.x + frame.width / 2, frame.y + frame.height + 1, 1, 1});
  ASSERT_FALSE(inner.empty() || outer.empty());
  EXPECT_LT(alike(inner, outer), 1.0)
      << "the bottom edge of the sheet " << describe(frame) << " does not show against what lies beneath it";
}

// Before any session, from the main window's menu: the About box shows on the screen (it was once mapped above
// everything and never painted, without a manager), and Escape closes it, which a desktop without a manager
// offers no title bar for.
TEST_P(ClientOnDesktopTest, TheAboutBoxFromTheMenuShowsOnTheScreenAndCloses) {
  ClientRun run({});
  // (A run as root without a code ends at once unless it is a service run.)
  start(run, {"-service"});
  const pid_t pid = run.pid();
  const auto windowTitled = [&](const std::string& title) -> std::optional<PlacedWindow> {
    for (const auto& window : shown_.windowsOf(pid))
      if (!window.overlay && window.title == title && window.frame.width > 50)
        return window;
    return std::nullopt;
  };
  std::optional<PlacedWindow> main;
  ASSERT_TRUE(waitUntil([&] { return (main = windowTitled("Orvanta")).has_value(); }, 30s))
      << "no main window";
  const std::string prompt =
      readUntil([&] { return std::optional(main->frame); }, "prompt-" + desktopName(GetParam()), {"menu"});
  ASSERT_NE(prompt.find("menu"), std::string::npos) << prompt;

  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  // The menu's title at the window's top left, then its first entry, About, by the keyboard.
  injector->moveTo(main->frame.x + 24, main->frame.y + 12);
  injector->button(platform::PointerButton::left, true);
  injector->button(platform::PointerButton::left, false);
  const std::string menu = readUntil([&] { return std::optional(main->frame); },
                                     "menu-" + desktopName(GetParam()), {"about orvanta"});
  ASSERT_NE(menu.find("about orvanta"), std::string::npos) << "the menu did not open:\n" << menu;
  const auto press = [&](uint32_t keysym) {
    injector->key(keysym, true, platform::InputInjector::KeyMode::key);
    injector->key(keysym, false, platform::InputInjector::KeyMode::key);
  };
  press(XK_Down);
  press(XK_Return);

  expectShownOnScreen([&] { return windowTitled("About Orvanta"); }, "about",
                      {"orvanta", "version", "close"});
  press(XK_Escape);
  EXPECT_TRUE(waitUntil([&] { return !windowTitled("About Orvanta").has_value(); }, 10s))
      << "Escape did not close the About box";
}

INSTANTIATE_TEST_SUITE_P(
    Desktops,
    ClientOnDesktopTest,
    ::testing::Values(DesktopKind::bare, DesktopKind::xfwm4Compositing, DesktopKind::openboxWithPicom),
    [](const ::testing::TestParamInfo<DesktopKind>& info) { return desktopName(info.param); });

}  // namespace
}  // namespace orvanta::test
