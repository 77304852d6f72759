#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "client/ui/foundation/qt/qml_warning_check.h"
#include "client/ui/foundation/qt/view_screenshot.h"

namespace orvanta::test {

// The test program's application object, made once, offscreen with the software renderer. A QML warning
// fails the test that caused it.
inline QGuiApplication& guiApplication() {
  static QGuiApplication* instance = [] {
    ViewScreenshot::useOffscreenRendering();
    static int argc = 1;
    static char name[] = "orvanta_ui_foundation_qt_tests";
    static char* argv[] = {name, nullptr};
    auto* application = new QGuiApplication(argc, argv);
    installQmlWarningCheck([](const std::string& warning) { ADD_FAILURE() << "QML warning: " << warning; });
    return application;
  }();
  return *instance;
}

// Runs the main thread's events until `done` holds or 5 s have passed.
inline bool processEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 5000)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A translator installed for the life of this object (the views' `qsTrId` texts come from it).
class InstalledTranslator final {
 public:
  explicit InstalledTranslator(QTranslator* translator) : translator_(translator) {
    installed_ = QCoreApplication::installTranslator(translator_.get());
  }
  ~InstalledTranslator() { QCoreApplication::removeTranslator(translator_.get()); }
  InstalledTranslator(const InstalledTranslator&) = delete;
  InstalledTranslator& operator=(const InstalledTranslator&) = delete;

  bool installed() const { return installed_; }

 private:
  std::unique_ptr<QTranslator> translator_;
  bool installed_ = false;
};

}  // namespace orvanta::test
