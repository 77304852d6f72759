// The client's privacy curtain in a process of its own, for the test that kills it: one curtain window per
// monitor of $DISPLAY and the X server's grab of the local devices, the parts the application's curtain is
// made of. Prints "shown" once every curtain is on the screen, then runs until it is killed.

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

#include "client/media/remote_control/privacy_curtain_view_manager.h"
#include "client/media/remote_control/qt/privacy_curtain_window_qt.h"
#include "platform/input/physical_input_grab.h"
#include "platform/x11/display_list.h"

int main(int argc, char** argv) {
  using namespace orvanta;
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication application(argc, argv);

  std::vector<PrivacyCurtainRasterWindow*> windows;
  PrivacyCurtainViewManager manager(
      PrivacyCurtainViewManager::Links{
          .createWindow =
              [&windows](const StreamingDisplay&) {
                auto window = std::make_unique<PrivacyCurtainWindowQt>(defaultCurtainColors());
                windows.push_back(window->window());
                return window;
              },
          .logTranscript = {},
          .dismiss = {},
          .localized = {},
      },
      platform::makeX11PhysicalInputGrab());
  std::vector<StreamingDisplay> displays;
  for (const auto& monitor : platform::makeX11DisplayList()->displays()) {
    StreamingDisplay display;
    display.id = monitor.id;
    display.physicalID = monitor.name;
    display.frame = {double(monitor.frame.x), double(monitor.frame.y), double(monitor.frame.width),
                     double(monitor.frame.height)};
    display.resolution = {double(monitor.frame.width), double(monitor.frame.height)};
    displays.push_back(display);
  }
  manager.updatePrivacyCurtains(displays);
  manager.showPrivacyCurtain("Dana");

  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (const auto* window : windows)
      if (!window->isExposed())
        return;
    poll.stop();
    std::puts(windows.empty() ? "no monitors" : "shown");
    std::fflush(stdout);
  });
  poll.start(20);
  return application.exec();
}
