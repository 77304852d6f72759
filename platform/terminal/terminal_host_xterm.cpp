#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "base/log/log.h"
#include "platform/terminal/child_process.h"
#include "platform/terminal/terminal_host.h"
#include "platform/x11/x11_support.h"

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

namespace {

constexpr std::string_view kTerminalHostXtermComponent = "TerminalHost";
constexpr auto kOpenTimeout = std::chrono::seconds(10);

// One connection per operation: the host is used rarely and from any thread.
class Connection final {
 public:
  Connection() : display_(x11::openDisplay()) {}
  ~Connection() {
    if (display_ != nullptr)
      x11::closeDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* get() const { return display_; }

 private:
  Display* display_;
};

// With no window manager running nobody acts on an iconify request; then hiding means unmapping.
bool windowManagerRuns(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    found = count == 1;
  }
  if (data != nullptr)
    XFree(data);
  if (found)
    return true;
  std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != 0;
}

void sendClientMessage(Display* display, Window destination, Window about, Atom type, long l0, long l1) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = about;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  long mask = destination == about ? NoEventMask : (SubstructureRedirectMask | SubstructureNotifyMask);
  XSendEvent(display, destination, False, mask, &event);
}

std::optional<Window> findTitled(Display* display, Window parent, const std::string& title, int depth) {
  Window root = 0, ignored = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &ignored, &children, &count))
    return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name != nullptr) {
      if (title == name)
        found = children[i];
      XFree(name);
    }
    if (!found && depth > 0)
      found = findTitled(display, children[i], title, depth - 1);
  }
  if (children != nullptr)
    XFree(children);
  return found;
}

class XtermTerminalHost final : public TerminalHost {
 public:
  orvanta::Expected<std::int64_t> open(const std::filesystem::path& folder,
                                       const std::string& scriptName,
                                       const std::string& title) override {
    // xterm tells the program it runs its window in $WINDOWID; a launcher of two lines hands it to us in a
    // file of a private folder of ours, then becomes the script.
    std::error_code noTemporaryFolder;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(noTemporaryFolder);
    if (noTemporaryFolder)
      temporary = "/tmp";
    std::string base = temporary / "orvanta-xterm-XXXXXX";
    if (::mkdtemp(base.data()) == nullptr)
      return orvanta::Error{std::string("Could not open an xterm window: ") + std::strerror(errno) + "."};
    std::filesystem::path idFile = std::filesystem::path(base) / "window.id";
    std::vector<std::string> argv{"xterm"};
    if (!title.empty()) {
      argv.insert(argv.end(), {"-title", title});
    }
    argv.insert(argv.end(),
                {"-e", "/bin/sh", "-c",
                 "printf '%s' \"$WINDOWID\" > \"$1.part\" && mv -f \"$1.part\" \"$1\"; exec \"$2\"",
                 "orvanta-launcher", idFile.string(), "./" + scriptName});
    SpawnOptions options;
    options.searchPath = true;
    options.workingDirectory = folder;
    auto spawned = spawnProcess(argv, options);
    if (!spawned) {
      std::filesystem::remove_all(base, ignoredError_);
      return failed("Could not start xterm: " + spawned.error().message + ".");
    }
    const pid_t pid = *spawned;
    const auto deadline = std::chrono::steady_clock::now() + kOpenTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto id = readID(idFile)) {
        reapInBackground(pid);
        std::filesystem::remove_all(base, ignoredError_);
        return *id;
      }
      if (auto status = reapIfExited(pid)) {
        std::filesystem::remove_all(base, ignoredError_);
        return failed("xterm ended before its window opened (status " + std::to_string(*status) + ").");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stopProcessGroup(pid, 0.2);
    reapInBackground(pid);
    std::filesystem::remove_all(base, ignoredError_);
    return failed("The xterm window did not open in time.");
  }

  bool show(std::int64_t windowID) override {
    return withWindow(windowID, [](Display* display, Window window) {
      XMapRaised(display, window);
      sendClientMessage(display, DefaultRootWindow(display), window,
                        XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 1, CurrentTime);
    });
  }

  bool hide(std::int64_t windowID) override {
    return withWindow(windowID, [](Display* display, Window window) {
      XIconifyWindow(display, window, DefaultScreen(display));
      if (!windowManagerRuns(display))
        XUnmapWindow(display, window);
    });
  }

  bool close(std::int64_t windowID) override {
    return withWindow(windowID, [](Display* display, Window window) {
      sendClientMessage(display, window, window, XInternAtom(display, "WM_PROTOCOLS", False),
                        static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)), CurrentTime);
    });
  }

  bool closeByTitle(const std::string& title) override {
    std::optional<Window> window;
    {
      Connection connection;
      if (connection.get() == nullptr)
        return false;
      x11::withErrorTrap(connection.get(), [&] {
        window = findTitled(connection.get(), DefaultRootWindow(connection.get()), title, 2);
      });
    }
    return window && close(static_cast<std::int64_t>(*window));
  }

  bool exists(std::int64_t windowID) override {
    return withWindow(windowID, [](Display*, Window) {});
  }

 private:
  // A window that did not open: the reason is logged and given back.
  static orvanta::Error failed(std::string reason) {
    log(LogLevel::warning, kTerminalHostXtermComponent, reason);
    return {std::move(reason)};
  }

  static std::optional<std::int64_t> readID(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::string text;
    if (!stream || !std::getline(stream, text) || text.empty())
      return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0)
      return std::nullopt;
    return value;
  }

  // Runs `work` on the window when it exists; false when it does not or the server refused the work.
  template <typename Work>
  bool withWindow(std::int64_t windowID, Work work) {
    if (windowID <= 0)
      return false;
    Connection connection;
    if (connection.get() == nullptr)
      return false;
    Display* display = connection.get();
    Window window = static_cast<Window>(windowID);
    int error = x11::withErrorTrap(display, [&] {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, window, &attributes))
        work(display, window);
    });
    return error == 0;
  }

  std::error_code ignoredError_;
};

}  // namespace

std::shared_ptr<TerminalHost> makeXtermTerminalHost() {
  return std::make_shared<XtermTerminalHost>();
}

}  // namespace platform
