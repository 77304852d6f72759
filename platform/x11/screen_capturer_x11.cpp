#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "base/log/log.h"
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

// One row of blue, green, red, unused bytes to red, green, blue, opaque alpha.
void convertRow(const uint8_t* __restrict in, uint8_t* __restrict out, int width) {
  for (int x = 0; x < width; ++x) {
    uint32_t value;
    std::memcpy(&value, in + static_cast<size_t>(x) * 4, 4);
    value = ((value >> 16) & 0xffu) | (value & 0xff00u) | ((value & 0xffu) << 16) | 0xff000000u;
    std::memcpy(out + static_cast<size_t>(x) * 4, &value, 4);
  }
}

// As convertRow, telling whether any pixel differs from what `out` held.
bool convertRowNoting(const uint8_t* __restrict in, uint8_t* __restrict out, int width) {
  uint32_t difference = 0;
  for (int x = 0; x < width; ++x) {
    uint32_t value;
    uint32_t old;
    std::memcpy(&value, in + static_cast<size_t>(x) * 4, 4);
    std::memcpy(&old, out + static_cast<size_t>(x) * 4, 4);
    value = ((value >> 16) & 0xffu) | (value & 0xff00u) | ((value & 0xffu) << 16) | 0xff000000u;
    difference |= value ^ old;
    std::memcpy(out + static_cast<size_t>(x) * 4, &value, 4);
  }
  return difference != 0;
}

// One read of a shared-memory capture: a rectangle of the region and where in the segment it lands.
struct ShmPiece {
  Rect rect;
  size_t offset;
};

bool commonLayout(const PixelLayout& layout) {
  return std::endian::native == std::endian::little && !layout.swap && layout.redShift == 16 &&
         layout.greenShift == 8 && layout.blueShift == 0;
}

// The cells in which a frame read whole is compared with the previous one.
constexpr int kCellWidth = 64;
constexpr int kCellHeight = 16;

// Copies a band of whole-frame rows (an XImage of the common layout, as wide as `into`) into `into` from row
// `bandTop` down, where `into` holds the previous frame, and appends to `differing` the cells (64 x 16 pixels,
// runs of them in a row joined) where any pixel changed. `bandTop` is a multiple of the cell height.
void copyPixelsNoting(const XImage* image, int bandTop, Image& into, std::vector<Rect>& differing) {
  const int columns = (image->width + kCellWidth - 1) / kCellWidth;
  std::vector<char> marked(static_cast<size_t>(columns));
  for (int top = 0; top < image->height; top += kCellHeight) {
    std::fill(marked.begin(), marked.end(), 0);
    const int rows = std::min(kCellHeight, image->height - top);
    for (int y = top; y < top + rows; ++y) {
      const auto* row =
          reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
      uint8_t* out = into.pixel(0, bandTop + y);
      for (int column = 0; column < columns; ++column) {
        const int left = column * kCellWidth;
        const int width = std::min(kCellWidth, image->width - left);
        const size_t offset = static_cast<size_t>(left) * 4;
        if (convertRowNoting(row + offset, out + offset, width))
          marked[static_cast<size_t>(column)] = 1;
      }
    }
    for (int column = 0; column < columns;) {
      if (!marked[static_cast<size_t>(column)]) {
        ++column;
        continue;
      }
      int end = column;
      while (end < columns && marked[static_cast<size_t>(end)])
        ++end;
      const int left = column * kCellWidth;
      differing.push_back(Rect{left, bandTop + top, std::min(end * kCellWidth, image->width) - left, rows});
      column = end;
    }
  }
}

// Copies a 32-bit XImage into `into` at (left, top); the caller has clipped the rectangle to `into`.
void copyPixels(const XImage* image, const PixelLayout& layout, Image& into, int left, int top) {
  if (commonLayout(layout)) {
    // The usual TrueColor layout: a whole-word shuffle the compiler turns into vector code.
    for (int y = 0; y < image->height; ++y) {
      const uint8_t* __restrict row =
          reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
      uint8_t* __restrict out = into.pixel(left, top + y);
      convertRow(row, out, image->width);
    }
    return;
  }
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
  explicit X11ScreenCapturer(bool useDamage) : useDamage_(useDamage) {}
  X11ScreenCapturer(const X11ScreenCapturer&) = delete;
  X11ScreenCapturer& operator=(const X11ScreenCapturer&) = delete;

  ~X11ScreenCapturer() override {
    std::lock_guard<std::mutex> guard(lock_);
    {
      x11::ConnectionUse use;
      releaseImage();
      if (damage_ != None)
        XDamageDestroy(display_, damage_);
    }
    if (display_ != nullptr)
      x11::closeDisplay(display_);
  }

  orvanta::Expected<void> capture(const Rect& region,
                                  const std::vector<uint32_t>& excludedWindows,
                                  Image& into) override {
    std::lock_guard<std::mutex> guard(lock_);
    x11::ConnectionUse use;
    if (!connect())
      return orvanta::Error{"cannot open the X display"};
    Window root = DefaultRootWindow(display_);
    int screen = DefaultScreen(display_);
    Rect clipped =
        region.intersected(Rect{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)});
    if (clipped.isEmpty())
      return orvanta::Error{"the region lies outside the screen"};
    // Whatever changes from here on is reported by the next look at the damage.
    if (damage_ != None)
      takeDamage();
    lastPlain_ = false;
    if (auto grabbed = grab(root, clipped, into); !grabbed)
      return grabbed;
    if (!excludedWindows.empty())
      leaveOut(root, clipped, excludedWindows, into);
    else
      rememberPlain(clipped, into);
    return {};
  }

  void stopChangeTracking() override {
    std::lock_guard<std::mutex> guard(lock_);
    x11::ConnectionUse use;
    if (display_ == nullptr || damage_ == None)
      return;
    x11::withErrorTrap(display_, [&] { XDamageDestroy(display_, damage_); });
    damage_ = None;
    lastPlain_ = false;
    takeDamage();
  }

  orvanta::Expected<void> captureChanges(const Rect& region,
                                         const std::vector<uint32_t>& excludedWindows,
                                         Image& into,
                                         std::optional<std::vector<Rect>>& changed) override {
    changed.reset();
    {
      std::lock_guard<std::mutex> guard(lock_);
      x11::ConnectionUse use;
      if (!connect())
        return orvanta::Error{"cannot open the X display"};
      if (damage_ == None && damageAvailable_ && useDamage_) {
        // Notices start now; the full read below is what they are counted from.
        startDamage();
        lastPlain_ = false;
      }
      int screen = DefaultScreen(display_);
      Rect clipped =
          region.intersected(Rect{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)});
      // Only a picture this capturer filled last time, of the same part of the screen and without left-out
      // windows, can be brought up to date piece by piece.
      if (excludedWindows.empty() && damage_ != None && lastPlain_ && clipped == lastRegion_ &&
          into.valid() && into.rgba.data() == lastData_ && into.width == clipped.width &&
          into.height == clipped.height) {
        std::optional<std::vector<Rect>> damaged = takeDamage();
        if (damaged) {
          std::vector<Rect> parts;
          for (const Rect& rect : *damaged) {
            Rect part = rect.intersected(clipped);
            if (!part.isEmpty())
              parts.push_back(Rect{part.x - clipped.x, part.y - clipped.y, part.width, part.height});
          }
          lastPlain_ = false;
          if (grabParts(DefaultRootWindow(display_), clipped, parts, into)) {
            lastPlain_ = true;
            changed = std::move(parts);
            return {};
          }
        }
      } else if (excludedWindows.empty() && damage_ == None && lastPlain_ && clipped == lastRegion_ &&
                 into.valid() && into.rgba.data() == lastData_ && into.width == clipped.width &&
                 into.height == clipped.height) {
        // Without notices from the server the whole region is read, and compared on the way in with the
        // previous frame it replaces.
        std::vector<Rect> differing;
        lastPlain_ = false;
        if (grabParts(DefaultRootWindow(display_), clipped, {Rect{0, 0, clipped.width, clipped.height}}, into,
                      &differing)) {
          lastPlain_ = true;
          changed = std::move(differing);
          return {};
        }
      }
    }
    return capture(region, excludedWindows, into);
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
    int errorBase = 0;
    damageAvailable_ = XDamageQueryExtension(display_, &damageEventBase_, &errorBase);
    if (!damageAvailable_)
      log(LogLevel::info, kScreenCapturerX11Component,
          "The X server offers no DAMAGE extension: every frame is read whole");
    return true;
  }

  // Starts the server's notices of what is drawn on screen, one per drawing.
  void startDamage() {
    int major = 1;
    int minor = 1;
    XDamageQueryVersion(display_, &major, &minor);
    Window root = DefaultRootWindow(display_);
    if (x11::withErrorTrap(
            display_, [&] { damage_ = XDamageCreate(display_, root, XDamageReportRawRectangles); }) != 0) {
      damage_ = None;
      damageAvailable_ = false;
      log(LogLevel::warning, kScreenCapturerX11Component,
          "Damage tracking could not start: every frame is read whole");
    }
  }

  // What was drawn since the last call, from the notices that have arrived (no round trip to the server: a
  // drawing whose notice is still on its way is read with the next frame, which also reads it again when
  // this frame already caught part of it). Nothing when too much was drawn to be worth listing.
  std::optional<std::vector<Rect>> takeDamage() {
    constexpr size_t kMostRectangles = 256;
    std::vector<Rect> drawn;
    bool overflow = false;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != damageEventBase_ + XDamageNotify)
        continue;
      const auto& notice = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (drawn.size() >= kMostRectangles)
        overflow = true;
      else
        drawn.push_back(Rect{notice.area.x, notice.area.y, notice.area.width, notice.area.height});
    }
    if (overflow)
      return std::nullopt;
    return drawn;
  }

  void rememberPlain(const Rect& region, const Image& into) {
    lastPlain_ = true;
    lastRegion_ = region;
    lastData_ = into.rgba.data();
  }

  // Reads each part (region coordinates, inside the region, not overlapping) into `into` through the shared
  // segment, each into its own stretch of it. The reads go out in rounds of about a megabyte (a large part
  // is read in bands of whole rows): while the server copies one round into the segment, this thread converts
  // the round before, so the two copies of a frame overlap instead of following each other. Small parts share
  // a round, so the server is waited on once per round rather than once per part. The bands of a frame are
  // separate reads: a drawing between two of them shows in the next frame. False when shared memory is not in
  // use or a read failed; `into` may then hold part of the new frame.
  // With `differing`, the one part must be the whole region and `into` the previous frame: the reading then
  // also notes where the frame changed (false for an unusual pixel layout).
  bool grabParts(Window root,
                 const Rect& region,
                 const std::vector<Rect>& parts,
                 Image& into,
                 std::vector<Rect>* differing = nullptr) {
    if (!shmAvailable_ || image_ == nullptr || image_->width != region.width ||
        image_->height != region.height)
      return false;
    PixelLayout layout;
    if (!layoutOf(image_, layout))
      return false;
    if (differing != nullptr && (parts.size() != 1 || !commonLayout(layout)))
      return false;
    const auto rounds = planRounds(parts);
    if (!rounds)
      return false;
    xcb_connection_t* connection = XGetXCBConnection(display_);
    const size_t pixelBytes = static_cast<size_t>(image_->bits_per_pixel / 8);
    auto convertRound = [&](const std::vector<ShmPiece>& round) {
      for (const ShmPiece& piece : round) {
        XImage window = *image_;
        window.width = piece.rect.width;
        window.height = piece.rect.height;
        window.bytes_per_line = static_cast<int>(static_cast<size_t>(piece.rect.width) * pixelBytes);
        window.data = shm_.shmaddr + piece.offset;
        if (differing != nullptr)
          copyPixelsNoting(&window, piece.rect.y, into, *differing);
        else
          copyPixels(&window, layout, into, piece.rect.x, piece.rect.y);
      }
    };
    const std::vector<ShmPiece>* read = nullptr;
    for (const auto& round : *rounds) {
      std::vector<xcb_shm_get_image_cookie_t> cookies;
      for (const ShmPiece& piece : round)
        cookies.push_back(xcb_shm_get_image(
            connection, static_cast<xcb_drawable_t>(root), static_cast<int16_t>(region.x + piece.rect.x),
            static_cast<int16_t>(region.y + piece.rect.y), static_cast<uint16_t>(piece.rect.width),
            static_cast<uint16_t>(piece.rect.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
            static_cast<xcb_shm_seg_t>(shm_.shmseg), static_cast<uint32_t>(piece.offset)));
      xcb_flush(connection);
      if (read != nullptr)
        convertRound(*read);
      // Every reply is collected, also after a failure, so none is left behind on the connection.
      bool ok = true;
      for (auto& cookie : cookies) {
        xcb_generic_error_t* failure = nullptr;
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(connection, cookie, &failure);
        ok = ok && reply != nullptr && failure == nullptr;
        std::free(reply);
        std::free(failure);
      }
      if (!ok)
        return false;
      read = &round;
    }
    if (read != nullptr)
      convertRound(*read);
    return true;
  }

  // The reads of `grabParts`: each part in bands of whole rows (whole comparison cells high) of about
  // kRoundBytes, each at its own offset in the segment, gathered into rounds of about kRoundBytes. Nothing
  // when the parts do not fit the segment.
  std::optional<std::vector<std::vector<ShmPiece>>> planRounds(const std::vector<Rect>& parts) const {
    constexpr size_t kRoundBytes = size_t{1} << 20;
    const size_t pixelBytes = static_cast<size_t>(image_->bits_per_pixel / 8);
    const size_t segmentBytes =
        static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(image_->height);
    std::vector<std::vector<ShmPiece>> rounds(1);
    size_t offset = 0;
    size_t roundBytes = 0;
    for (const Rect& part : parts) {
      const size_t rowBytes = static_cast<size_t>(part.width) * pixelBytes;
      const int bandRows =
          std::max<int>(kCellHeight, static_cast<int>(kRoundBytes / std::max<size_t>(rowBytes, 1)) /
                                         kCellHeight * kCellHeight);
      for (int top = 0; top < part.height; top += bandRows) {
        const Rect band{part.x, part.y + top, part.width, std::min(bandRows, part.height - top)};
        const size_t bytes = rowBytes * static_cast<size_t>(band.height);
        if (offset + bytes > segmentBytes)
          return std::nullopt;
        rounds.back().push_back(ShmPiece{band, offset});
        offset += bytes;
        roundBytes += bytes;
        if (roundBytes >= kRoundBytes) {
          rounds.emplace_back();
          roundBytes = 0;
        }
      }
    }
    if (rounds.back().empty())
      rounds.pop_back();
    return rounds;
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

  orvanta::Expected<void> grab(Window root, const Rect& rect, Image& into) {
    if (into.width != rect.width || into.height != rect.height || !into.valid())
      into = Image(rect.width, rect.height);
    if (shmAvailable_ && ensureShmImage(rect.width, rect.height)) {
      if (grabParts(root, rect, {Rect{0, 0, rect.width, rect.height}}, into))
        return {};
      // A refused shared-memory read (a remote server) falls back to the plain request from now on.
      shmAvailable_ = false;
      releaseImage();
      log(LogLevel::warning, kScreenCapturerX11Component, "XShm capture failed; using XGetImage");
    }
    XImage* plain = nullptr;
    x11::withErrorTrap(display_, [&] {
      plain = XGetImage(display_, root, rect.x, rect.y, rect.width, rect.height, AllPlanes, ZPixmap);
    });
    if (plain == nullptr)
      return orvanta::Error{"XGetImage of the root window failed"};
    auto converted = convert(plain, into, 0, 0);
    XDestroyImage(plain);
    return converted;
  }

  static orvanta::Expected<void> convert(const XImage* image, Image& into, int left, int top) {
    PixelLayout layout;
    if (!layoutOf(image, layout))
      return orvanta::Error{"unsupported pixel format (" + std::to_string(image->bits_per_pixel) +
                            " bits per pixel)"};
    copyPixels(image, layout, into, left, top);
    return {};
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
    int depth = 24;  // 32: the window has an alpha channel (an overlay that is see-through where it is empty)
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
      result.push_back(
          TopLevel{children[i],
                   Rect{attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                        attributes.height + 2 * attributes.border_width},
                   attributes.depth});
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
      if (hole.isEmpty())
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
        if (!part.isEmpty())
          paintFromPixmap(window, part, region, into);
      }
    }
  }

  // Lays a premultiplied ARGB image of the usual layout over `into` at (left, top). False for another layout.
  static bool blendOver(const XImage* image, Image& into, int left, int top) {
    PixelLayout layout;
    if (image->bits_per_pixel != 32 || !layoutOf(image, layout) || !commonLayout(layout))
      return false;
    for (int y = 0; y < image->height; ++y) {
      const auto* row =
          reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
      uint8_t* out = into.pixel(left, top + y);
      for (int x = 0; x < image->width; ++x, out += 4) {
        uint32_t value;
        std::memcpy(&value, row + static_cast<size_t>(x) * 4, 4);
        const uint32_t alpha = value >> 24;
        const uint32_t keep = 255 - alpha;
        const uint32_t source[3] = {(value >> 16) & 0xffu, (value >> 8) & 0xffu, value & 0xffu};
        for (int channel = 0; channel < 3; ++channel)
          out[channel] = static_cast<uint8_t>(
              std::min<uint32_t>(255, source[channel] + (out[channel] * keep + 127) / 255));
        out[3] = 0xff;
      }
    }
    return true;
  }

  // The parts of `part` (screen coordinates) that the window's bounding shape covers.
  std::vector<Rect> shapeOf(const TopLevel& window, const Rect& part) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display_, &eventBase, &errorBase))
      return {part};
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles = nullptr;
    x11::withErrorTrap(display_, [&] {
      rectangles = XShapeGetRectangles(display_, window.window, ShapeBounding, &count, &ordering);
    });
    if (rectangles == nullptr)
      return count == 0 ? std::vector<Rect>{} : std::vector<Rect>{part};
    std::vector<Rect> pieces;
    for (int i = 0; i < count; ++i) {
      const Rect piece = Rect{window.frame.x + rectangles[i].x, window.frame.y + rectangles[i].y,
                              rectangles[i].width, rectangles[i].height}
                             .intersected(part);
      if (!piece.isEmpty())
        pieces.push_back(piece);
    }
    XFree(rectangles);
    return pieces;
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
      // Only the window's shape is on the screen: a shaped window (a screen border) covers nothing inside it,
      // though its pixmap has the whole rectangle.
      for (const Rect& piece : shapeOf(window, part)) {
        XImage view = *image;
        view.width = piece.width;
        view.height = piece.height;
        view.data = image->data + static_cast<size_t>(piece.y - part.y) * image->bytes_per_line +
                    static_cast<size_t>(piece.x - part.x) * static_cast<size_t>(image->bits_per_pixel / 8);
        // A window with an alpha channel (an annotation overlay) shows what lies beneath it where it is
        // empty, as the server shows it on the screen; copied as it is, it would hide the desktop.
        if (window.depth != 32 || !blendOver(&view, into, piece.x - region.x, piece.y - region.y))
          (void)convert(&view, into, piece.x - region.x, piece.y - region.y);
      }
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
  const bool useDamage_;
  bool damageAvailable_ = false;
  Damage damage_ = None;
  int damageEventBase_ = 0;
  // The last capture read the whole of `lastRegion_` into the buffer at `lastData_`, leaving nothing out.
  bool lastPlain_ = false;
  Rect lastRegion_;
  const uint8_t* lastData_ = nullptr;
};

}  // namespace

std::unique_ptr<ScreenCapturer> makeX11ScreenCapturer(ChangeTracking tracking) {
  return std::make_unique<X11ScreenCapturer>(tracking == ChangeTracking::serverNotices);
}

}  // namespace platform
