// A window whose colour changes every <period-ms>, so a screen stream always has changed tiles to send: the
// steady picture of a long session. Prints "ready" once it shows and ends on SIGTERM or SIGINT.
//
//   changing_window <x> <y> <width> <height> <period-ms>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// Xlib last: its macros clash with names in other headers.
#include <X11/Xlib.h>

namespace {

std::atomic<bool> stopRequested{false};

void requestStop(int) {
  stopRequested = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <x> <y> <width> <height> <period-ms>\n", argv[0]);
    return 2;
  }
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  const long periodMs = std::atol(argv[5]);
  if (width <= 0 || height <= 0 || periodMs <= 0) {
    std::fprintf(stderr, "the window needs a size and a period\n");
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0;
  const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);

  unsigned long colour = 0x204080;
  const timespec period{periodMs / 1000, (periodMs % 1000) * 1000000};
  while (!stopRequested) {
    // A stripe pattern that moves with the colour, so every tile of the window changes.
    colour = (colour * 1103515245UL + 12345UL) & 0xffffffUL;
    XSetForeground(display, gc, colour);
    XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSetForeground(display, gc, colour ^ 0xffffffUL);
    for (int stripe = static_cast<int>(colour % 16); stripe < width; stripe += 16)
      XFillRectangle(display, window, gc, stripe, 0, 4, static_cast<unsigned>(height));
    XFlush(display);
    nanosleep(&period, nullptr);
  }
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
