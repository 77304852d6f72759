#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/log/log.h"
#include "platform/x11/screen_capturer.h"
#include "platform/x11/x11_support.h"

namespace platform {

namespace {

constexpr std::string_view kScreenCapturerX11Component = "X11 Capture";

struct PixelLayout {
  int redShift = 16;
  int greenShift = 8;
  int blueShift = 0;
  bool swap = false;
};

bool layoutOf(const XImage* image, PixelLayout& layout) {
  if (image->bits_per_pixel != 32)
    return false;
  auto shiftOf = [](unsigned long mask, int& shift) {
    if (mask == 0 || (mask >> std::countr_zero(mask)) != 0xff)
      return false;
    shift = std::countr_zero(mask);
    return true;
  };
  if (!shiftOf(image->red_mask, layout.redShift) || !shiftOf(image->green_mask, layout.greenShift) ||
      !shiftOf(image->blue_mask, layout.blueShift)) {
    return false;
  }
  bool hostLittle = std::endian::native == std::endian::little;
  layout.swap = (image->byte_order == LSBFirst) != hostLittle;
  return true;
}

// Copies a 32-bit XImage into `into` at (left, top); the caller has clipped the rectangle to `into`.
void copyPixels(const XImage* image, const PixelLayout& layout, Image& into, int left, int top) {
  for (int y = 0; y < image->height; ++y) {
    const auto* row =
        reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
    uint8_t* out = into.pixel(left, top + y);
    for (int x = 0; x < image->width; ++x) {
      uint32_t value;
      std::memcpy(&value, row + static_cast<size_t>(x) * 4, 4);
      if (layout.swap)
        value = __builtin_bswap32(value);
      out[0] = static_cast<uint8_t>(value >> layout.redShift);
      out[1] = static_cast<uint8_t>(value >> layout.greenShift);
      out[2] = static_cast<uint8_t>(value >> layout.blueShift);
      out[3] = 0xff;
      out += 4;
    }
  }
}

class X11ScreenCapturer final : public ScreenCapturer {
 public:
  X11ScreenCapturer() = default;
  X11ScreenCapturer(const X11ScreenCapturer&) = delete;
  X11ScreenCapturer& operator=(const X11ScreenCapturer&) = delete;

  ~X11ScreenCapturer() override {
    std::lock_guard<std::mutex> guard(lock_);
    releaseImage();
    if (display_ != nullptr)
      XCloseDisplay(display_);
  }

  bool capture(const Rect& region,
               const std::vector<uint32_t>& excludedWindows,
               Image& into,
               std::string& error) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!connect()) {
      error = "cannot open the X display";
      return false;
    }
    Window root = DefaultRootWindow(display_);
    int screen = DefaultScreen(display_);
    Rect clipped =
        region.intersected(Rect{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)});
    if (clipped.empty()) {
      error = "the region lies outside the screen";
      return false;
    }
    if (!grab(root, clipped, into, error))
      return false;
    if (!excludedWindows.empty())
      leaveOut(root, clipped, excludedWindows, into);
    return true;
  }

 private:
  bool connect() {
    if (display_ != nullptr)
      return true;
    display_ = x11::openDisplay();
    if (display_ == nullptr)
      return false;
    shmAvailable_ = XShmQueryExtension(display_) == True;
    prepareComposite();
    return true;
  }

  void releaseImage() {
    if (image_ == nullptr)
      return;
    if (shmAttached_) {
      XShmDetach(display_, &shm_);
      XSync(display_, False);
    }
    XDestroyImage(image_);  // frees the XImage only; data belongs to the segment
    if (shm_.shmaddr != nullptr && shm_.shmaddr != reinterpret_cast<char*>(-1))
      shmdt(shm_.shmaddr);
    image_ = nullptr;
    shmAttached_ = false;
    shm_ = XShmSegmentInfo{};
  }

  // Keeps one shared-memory image of the region's size, remade when the size changes.
  bool ensureShmImage(int width, int height) {
    if (image_ != nullptr && image_->width == width && image_->height == height)
      return true;
    releaseImage();
    int screen = DefaultScreen(display_);
    image_ = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen),
                             ZPixmap, nullptr, &shm_, width, height);
    if (image_ == nullptr)
      return false;
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * height, IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
      releaseImage();
      return false;
    }
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    bool attached = shm_.shmaddr != reinterpret_cast<char*>(-1) &&
                    x11::withErrorTrap(display_, [&] { XShmAttach(display_, &shm_); }) == 0;
    // Marked for removal now: the segment goes away with its last user even if the process dies.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (!attached) {
      releaseImage();
      return false;
    }
    shmAttached_ = true;
    return true;
  }

  bool grab(Window root, const Rect& rect, Image& into, std::string& error) {
    if (into.width != rect.width || into.height != rect.height || !into.valid())
      into = Image(rect.width, rect.height);
    if (shmAvailable_ && ensureShmImage(rect.width, rect.height)) {
      bool ok = false;
      int xerror = x11::withErrorTrap(
          display_, [&] { ok = XShmGetImage(display_, root, image_, rect.x, rect.y, AllPlanes); });
      if (ok && xerror == 0)
        return convert(image_, into, 0, 0, error);
      // A refused shared-memory read (a remote server) falls back to the plain request from now on.
      shmAvailable_ = false;
      releaseImage();
      log(LogLevel::warning, kScreenCapturerX11Component, "XShm capture failed; using XGetImage");
    }
    XImage* plain = nullptr;
    x11::withErrorTrap(display_, [&] {
      plain = XGetImage(display_, root, rect.x, rect.y, rect.width, rect.height, AllPlanes, ZPixmap);
    });
    if (plain == nullptr) {
      error = "XGetImage of the root window failed";
      return false;
    }
    bool ok = convert(plain, into, 0, 0, error);
    XDestroyImage(plain);
    return ok;
  }

  static bool convert(const XImage* image, Image& into, int left, int top, std::string& error) {
    PixelLayout layout;
    if (!layoutOf(image, layout)) {
      error = "unsupported pixel format (" + std::to_string(image->bits_per_pixel) + " bits per pixel)";
      return false;
    }
    copyPixels(image, layout, into, left, top);
    return true;
  }

  // Redirection starts with the connection, before any curtain is up: a window's pixmap starts as a copy of
  // what the screen showed at its place, so redirecting while a curtain covers it would copy the curtain.
  void prepareComposite() {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 2;
    compositeAvailable_ = XCompositeQueryExtension(display_, &eventBase, &errorBase) &&
                          XCompositeQueryVersion(display_, &major, &minor) && (major > 0 || minor >= 2);
    if (!compositeAvailable_)
      return;
    // Automatic redirection keeps every top-level window's contents in its own pixmap while the server still
    // paints the screen as before, so the windows under a curtain can be read back.
    Window root = DefaultRootWindow(display_);
    if (x11::withErrorTrap(
            display_, [&] { XCompositeRedirectSubwindows(display_, root, CompositeRedirectAutomatic); }) != 0)
      compositeAvailable_ = false;
  }

  bool compositeReady() {
    if (!compositeAvailable_ && !compositeWarned_) {
      compositeWarned_ = true;
      log(LogLevel::warning, kScreenCapturerX11Component,
          "The X server offers no XComposite: privacy curtain windows stay in screenshots");
    }
    return compositeAvailable_;
  }

  // The child of the root window that holds `window` (the window itself when it is top-level); None when
  // gone.
  Window topLevelOf(Window root, Window window) {
    Window current = window;
    for (int depth = 0; depth < 64; ++depth) {
      Window rootReturn = None;
      Window parent = None;
      Window* children = nullptr;
      unsigned int count = 0;
      Status status = 0;
      x11::withErrorTrap(
          display_, [&] { status = XQueryTree(display_, current, &rootReturn, &parent, &children, &count); });
      if (children != nullptr)
        XFree(children);
      if (status == 0 || parent == None)
        return None;
      if (parent == root)
        return current;
      current = parent;
    }
    return None;
  }

  struct TopLevel {
    Window window;
    Rect frame;
  };

  std::vector<TopLevel> viewableTopLevels(Window root) {
    std::vector<TopLevel> result;
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, root, &rootReturn, &parent, &children, &count) == 0)
      return result;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      Status status = 0;
      x11::withErrorTrap(display_,
                         [&] { status = XGetWindowAttributes(display_, children[i], &attributes); });
      if (status == 0 || attributes.map_state != IsViewable || attributes.c_class == InputOnly)
        continue;
      result.push_back(TopLevel{
          children[i], Rect{attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                            attributes.height + 2 * attributes.border_width}});
    }
    XFree(children);
    return result;
  }

  // Repaints the parts of `into` covered by excluded windows from the windows' own pixmaps, bottom to top,
  // skipping the excluded ones. What no window covers there is left black.
  void leaveOut(Window root, const Rect& region, const std::vector<uint32_t>& excludedWindows, Image& into) {
    if (!compositeReady())
      return;
    std::set<Window> excluded;
    for (uint32_t id : excludedWindows) {
      Window top = topLevelOf(root, static_cast<Window>(id));
      if (top != None)
        excluded.insert(top);
    }
    auto stack = viewableTopLevels(root);
    for (const auto& curtain : stack) {
      if (!excluded.count(curtain.window))
        continue;
      Rect hole = curtain.frame.intersected(region);
      if (hole.empty())
        continue;
      for (int y = hole.y; y < hole.y + hole.height; ++y)
        std::memset(into.pixel(hole.x - region.x, y - region.y), 0, static_cast<size_t>(hole.width) * 4);
      for (int y = hole.y; y < hole.y + hole.height; ++y) {
        uint8_t* row = into.pixel(hole.x - region.x, y - region.y);
        for (int x = 0; x < hole.width; ++x)
          row[x * 4 + 3] = 0xff;
      }
      for (const auto& window : stack) {
        if (excluded.count(window.window))
          continue;
        Rect part = window.frame.intersected(hole);
        if (!part.empty())
          paintFromPixmap(window, part, region, into);
      }
    }
  }

  void paintFromPixmap(const TopLevel& window, const Rect& part, const Rect& region, Image& into) {
    Pixmap pixmap = None;
    XImage* image = nullptr;
    x11::withErrorTrap(display_, [&] {
      pixmap = XCompositeNameWindowPixmap(display_, window.window);
      XSync(display_, False);
      if (pixmap != None) {
        image = XGetImage(display_, pixmap, part.x - window.frame.x, part.y - window.frame.y, part.width,
                          part.height, AllPlanes, ZPixmap);
      }
    });
    if (image != nullptr) {
      // Images read from a pixmap carry no visual; the window pixmaps of a TrueColor screen share its layout.
      if (image->red_mask == 0 && image->green_mask == 0 && image->blue_mask == 0) {
        Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        image->red_mask = visual->red_mask;
        image->green_mask = visual->green_mask;
        image->blue_mask = visual->blue_mask;
      }
      std::string ignored;
      convert(image, into, part.x - region.x, part.y - region.y, ignored);
      XDestroyImage(image);
    }
    if (pixmap != None)
      x11::withErrorTrap(display_, [&] { XFreePixmap(display_, pixmap); });
  }

  std::mutex lock_;
  Display* display_ = nullptr;
  bool shmAvailable_ = false;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shmAttached_ = false;
  bool compositeAvailable_ = false;
  bool compositeWarned_ = false;
};

}  // namespace

std::unique_ptr<ScreenCapturer> makeX11ScreenCapturer() {
  return std::make_unique<X11ScreenCapturer>();
}

}  // namespace platform
