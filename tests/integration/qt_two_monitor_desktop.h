#pragma once

#include <QByteArray>
#include <QGuiApplication>

#include <string>

#include "tests/integration/input_test_support.h"
#include "tests/integration/x11_test_support.h"

namespace orvanta::test {

// An Xvfb with two monitors and the test program's Qt application on it (xcb), for the life of a test suite:
// `start` in SetUpTestSuite, `stop` in TearDownTestSuite, and every test fails with `setupError()` when the
// server could not be had.
class QtTwoMonitorDesktop final {
 public:
  static void start(const char* programName) {
    state().server = new XvfbServer();
    state().setupError = startTwoMonitorServer(*state().server);
    if (!state().setupError.empty())
      return;
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static QByteArray name;
    name = programName;
    static char* argv[] = {name.data(), nullptr};
    state().application = new QGuiApplication(argc, argv);
  }
  static void stop() {
    delete state().application;
    state().application = nullptr;
    if (state().server)
      state().server->stop();
    delete state().server;
    state().server = nullptr;
  }
  static const std::string& setupError() { return state().setupError; }

 private:
  struct State {
    XvfbServer* server = nullptr;
    QGuiApplication* application = nullptr;
    std::string setupError;
  };
  static State& state() {
    static State instance;
    return instance;
  }
};

}  // namespace orvanta::test
