#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>

#include "base/log/log.h"
#include "platform/clipboard/clipboard.h"
#include "platform/x11/x11_support.h"

namespace platform {
namespace {

constexpr std::string_view kComponent = "Clipboard";
// How long the owner may take to answer one step of a read.
constexpr auto kAnswerTime = std::chrono::seconds(2);

struct DisplayCloser {
  void operator()(Display* display) const { x11::closeDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Waits until the display has an event of `type` for `window` (and, with `property`, about that property in
// its new state) and takes it; false when the time is up.
bool waitForEvent(Display* display, Window window, int type, Atom property, XEvent& event) {
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
  for (;;) {
    while (XCheckTypedWindowEvent(display, window, type, &event)) {
      if (type != PropertyNotify ||
          (event.xproperty.atom == property && event.xproperty.state == PropertyNewValue))
        return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    XPending(display);  // reads what arrived into the queue
  }
}

// Reads and deletes the property; its type and bytes (8-bit items only).
struct Property {
  Atom type = None;
  std::string bytes;
};
std::optional<Property> takeProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success)
    return std::nullopt;
  Property result;
  result.type = type;
  if (data && format == 8)
    result.bytes.assign(reinterpret_cast<const char*>(data), count);
  if (data)
    XFree(data);
  return result;
}

std::string latin1ToUtf8(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else {
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

// Two connections: one whose thread only counts selection-owner events, one for reads (guarded by a lock), so
// that a slow owner never delays the counting and no Xlib connection is shared between threads. Only the
// watching connection uses an extension (XFixes), so only its calls hold a `ConnectionUse`.
class X11Clipboard final : public Clipboard {
 public:
  static orvanta::Expected<std::shared_ptr<Clipboard>> open() {
    auto fail = [](std::string message) { return orvanta::Error{std::move(message)}; };
    DisplayPtr watch(x11::openDisplay());
    DisplayPtr read(x11::openDisplay());
    if (!watch || !read)
      return fail("cannot open the X display");
    int eventBase = 0;
    int errorBase = 0;
    bool present = false;
    {
      x11::ConnectionUse use;
      present = XFixesQueryExtension(watch.get(), &eventBase, &errorBase);
    }
    if (!present)
      return fail("the X server has no XFixes extension");
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
      return fail("cannot make the wake-up pipe");
    return std::shared_ptr<X11Clipboard>(
        new X11Clipboard(std::move(watch), std::move(read), eventBase, pipeFds[0], pipeFds[1]));
  }

  ~X11Clipboard() override {
    stopping_.store(true);
    const char wake = 0;
    [[maybe_unused]] auto written = write(wakeWrite_, &wake, 1);
    if (watcher_.joinable())
      watcher_.join();
    close(wakeRead_);
    close(wakeWrite_);
  }

  int64_t changeCount() override { return count_.load(); }

  int64_t settledChangeCount() override {
    std::lock_guard lock(countLock_);
    Display* display = watch_.get();
    x11::ConnectionUse use;
    // The round trip brings every owner event the server sent before it into the queue.
    XSync(display, False);
    countQueuedOwnerChanges(display);
    return count_.load();
  }

  std::optional<std::string> text() override {
    std::lock_guard lock(readLock_);
    Display* display = read_.get();
    XSync(display, True);  // drops what earlier, abandoned reads left in the queue
    if (XGetSelectionOwner(display, clipboard_) == None)
      return std::nullopt;
    if (auto text = convert(utf8_))
      return validUtf8(*text);
    if (auto text = convert(XA_STRING))
      return validUtf8(latin1ToUtf8(*text));
    return std::nullopt;
  }

 private:
  X11Clipboard(DisplayPtr watch, DisplayPtr read, int eventBase, int wakeRead, int wakeWrite)
      : watch_(std::move(watch)),
        read_(std::move(read)),
        eventBase_(eventBase),
        wakeRead_(wakeRead),
        wakeWrite_(wakeWrite) {
    Display* display = read_.get();
    clipboard_ = XInternAtom(display, "CLIPBOARD", False);
    utf8_ = XInternAtom(display, "UTF8_STRING", False);
    incr_ = XInternAtom(display, "INCR", False);
    property_ = XInternAtom(display, "ORVANTA_CLIPBOARD", False);
    window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window_, PropertyChangeMask);
    XFlush(display);

    Display* watching = watch_.get();
    const Atom clipboard = XInternAtom(watching, "CLIPBOARD", False);
    const Window window = XCreateSimpleWindow(watching, DefaultRootWindow(watching), 0, 0, 1, 1, 0, 0, 0);
    {
      x11::ConnectionUse use;
      XFixesSelectSelectionInput(watching, window, clipboard,
                                 XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                     XFixesSelectionClientCloseNotifyMask);
      XSync(watching, False);
    }
    watcher_ = std::thread([this] { countOwnerChanges(); });
  }

  void countOwnerChanges() {
    Display* display = watch_.get();
    while (!stopping_.load()) {
      {
        // Reading converts XFixes events through the extension's shared data; never held while waiting.
        std::lock_guard lock(countLock_);
        x11::ConnectionUse use;
        countQueuedOwnerChanges(display);
      }
      pollfd descriptors[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
      if (poll(descriptors, 2, -1) < 0 && errno != EINTR)
        break;
      if (descriptors[0].revents & (POLLERR | POLLHUP)) {
        log(LogLevel::error, kComponent, "The X server connection of the clipboard watcher ended");
        break;
      }
    }
  }

  // Counts the owner events that reached the watching connection. Under `countLock_` and a `ConnectionUse`:
  // the watcher thread and settledChangeCount both drain the queue, one at a time.
  void countQueuedOwnerChanges(Display* display) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == eventBase_ + XFixesSelectionNotify)
        count_.fetch_add(1);
    }
  }

  // Asks the owner for the clipboard as `target`; its bytes, nothing when it refuses or does not answer.
  std::optional<std::string> convert(Atom target) {
    Display* display = read_.get();
    XConvertSelection(display, clipboard_, target, property_, window_, CurrentTime);
    XFlush(display);
    XEvent event;
    if (!waitForEvent(display, window_, SelectionNotify, None, event)) {
      log(LogLevel::warning, kComponent, "The clipboard owner did not answer");
      return std::nullopt;
    }
    if (event.xselection.property == None)
      return std::nullopt;
    // The owner stored its answer before it said so: that store's notification is already queued and must
    // not be taken for the first piece of a transfer in pieces.
    XEvent stale;
    while (XCheckTypedWindowEvent(display, window_, PropertyNotify, &stale)) {
    }
    auto first = takeProperty(display, window_, property_);
    XFlush(display);
    if (!first)
      return std::nullopt;
    if (first->type != incr_)
      return first->type == target ? std::optional<std::string>(first->bytes) : std::nullopt;
    // Large contents come in pieces: each deletion of the property asks for the next, an empty one ends.
    std::string bytes;
    for (;;) {
      if (!waitForEvent(display, window_, PropertyNotify, property_, event)) {
        log(LogLevel::warning, kComponent, "The clipboard owner stopped sending its contents");
        return std::nullopt;
      }
      auto piece = takeProperty(display, window_, property_);
      XFlush(display);
      if (!piece)
        return std::nullopt;
      if (piece->type == None)
        continue;  // a notification of a piece that is no longer there
      if (piece->bytes.empty())
        return bytes;
      bytes += piece->bytes;
    }
  }

  DisplayPtr watch_;
  DisplayPtr read_;
  const int eventBase_;
  const int wakeRead_;
  const int wakeWrite_;
  std::atomic<bool> stopping_{false};
  std::atomic<int64_t> count_{0};
  std::mutex countLock_;
  std::thread watcher_;

  std::mutex readLock_;
  Atom clipboard_ = None;
  Atom utf8_ = None;
  Atom incr_ = None;
  Atom property_ = None;
  Window window_ = None;
};

}  // namespace

orvanta::Expected<std::shared_ptr<Clipboard>> openX11Clipboard() {
  return X11Clipboard::open();
}

}  // namespace platform
