#include "base/qt_helper_threads.h"

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// In the death test's own process: a Qt application object, kept or let go, and a thread named `threadName`
// (as Qt names its helpers) that writes `marker` as its last step, `delay` after the exit began.
[[noreturn]] void exitBesideAHelperThread(const std::filesystem::path& marker,
                                          bool applicationGone,
                                          const char* threadName,
                                          std::chrono::milliseconds delay) {
  static int argc = 1;
  static char name[] = "qt_helper_threads_test";
  static char* argv[] = {name, nullptr};
  auto* application = new QCoreApplication(argc, argv);
  if (applicationGone)
    delete application;
  awaitQtHelperThreadsAtExit();
  std::thread helper([marker, delay] {
    std::this_thread::sleep_for(delay);
    std::ofstream(marker) << "ended";
  });
  pthread_setname_np(helper.native_handle(), threadName);
  helper.detach();
  std::exit(0);
}

TEST(QtHelperThreadsAtExitTest, TheExitWaitsForQtsThreadsOnceTheyWereToldToEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The death test's process runs this body again: the folder both see is the one the test main gave the
  // parent, which the child inherits.
  const char* folder = std::getenv("XDG_CACHE_HOME");
  ASSERT_NE(folder, nullptr);
  const auto marker = std::filesystem::path(folder) / "qt-helper-thread.ended";
  struct Case {
    const char* what;
    bool applicationGone;
    const char* threadName;
    std::chrono::milliseconds delay;
    bool ended;
  } cases[] = {
      // Told to end: the exit waits for the thread's last step.
      {"application object gone", true, "QSlowHelper", 100ms, true},
      // Still serving the application object: the exit does not wait for a thread that may never end.
      {"application object alive", false, "QSlowHelper", 60s, false},
      // Qt's HTTP thread, which its manager ended with the network thread at the end of main, while a bare
      // application object lives on.
      {"HTTP thread, application object alive", false, "QNetworkAccessM", 100ms, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(marker);
    EXPECT_EXIT(exitBesideAHelperThread(marker, c.applicationGone, c.threadName, c.delay),
                testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::filesystem::exists(marker), c.ended);
  }
  std::filesystem::remove(marker);
}

}  // namespace
}  // namespace orvanta
