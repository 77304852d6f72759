#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <stdlib.h>

#include <chrono>
#include <functional>

namespace tarsel::test {

// The test program's one application object: widgets (the status item's menu), offscreen, software Quick.
inline QApplication& application() {
  static QApplication* instance = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    static int argc = 1;
    static char name[] = "tarsel_ui_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *instance;
}

// Runs the main thread's events until `done` holds or `timeout` passed.
inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace tarsel::test
