// The demo's witness of the technician's click: a small window kept above the others at a fixed place on the
// screen, so the injected click lands on it and nowhere else of the desktop. Prints "ready" once it shows, then
// one line per button press or release it receives ("button 1 down at 160,130", root coordinates), and ends on
// SIGTERM or SIGINT.
//
//   demo_click_window <x> <y> <width> <height>
#include <poll.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Xlib last: its macros clash with names in other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::atomic<bool> stopRequested{false};

void requestStop(int) {
  stopRequested = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <x> <y> <width> <height>\n", argv[0]);
    return 2;
  }
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "the window needs a size\n");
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
  // Placed where asked and kept there: no window manager moves or decorates it.
  attributes.override_redirect = True;
  attributes.background_pixel = 0x2f6fdf;
  const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XStoreName(display, window, "Orvanta demo: click here");
  XSelectInput(display, window, ExposureMask | ButtonPressMask | ButtonReleaseMask);
  XMapRaised(display, window);
  XSync(display, False);

  bool shown = false;
  const int connection = ConnectionNumber(display);
  while (!stopRequested) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == Expose && !shown) {
        shown = true;
        std::printf("ready\n");
      } else if (event.type == ButtonPress || event.type == ButtonRelease) {
        std::printf("button %u %s at %d,%d\n", event.xbutton.button,
                    event.type == ButtonPress ? "down" : "up", event.xbutton.x_root, event.xbutton.y_root);
      }
      std::fflush(stdout);
    }
    // Stays on top of windows that open later (the client's own).
    XRaiseWindow(display, window);
    XFlush(display);
    pollfd input{connection, POLLIN, 0};
    ::poll(&input, 1, 200);
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
