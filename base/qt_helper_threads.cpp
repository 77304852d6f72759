#include "base/qt_helper_threads.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace orvanta {
namespace {

// QCoreApplication::instance() without linking Qt: the pointer it returns is the class's exported static
// member. False in a program without Qt.
bool qtApplicationGone() {
  const auto* self = static_cast<void* const*>(::dlsym(RTLD_DEFAULT, "_ZN16QCoreApplication4selfE"));
  return self != nullptr && *self == nullptr;
}

// Qt names its helper threads after their class ("QQmlThread", "QXcbEventQueue", "QDBusConnection"), its pool's
// "Thread (pooled)"; the process's own threads carry names of their own or the program's.
bool isQtHelperThread(const std::string& name) {
  return name.starts_with('Q') || name == "Thread (pooled)";
}

// Qt's HTTP thread ("QNetworkAccessManager thread", cut to 15 characters). Its manager ends it when it is
// deleted, which the process's network thread does when it is stopped at the end of `main`, also while the
// application object lives on (a bare one a test never deletes, say).
bool isQtHttpThread(const std::string& name) {
  return name.starts_with("QNetworkAccess");
}

bool threadsRemain(bool (*named)(const std::string&)) {
  const std::string self = std::to_string(::gettid());
  std::error_code error;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
       task.increment(error)) {
    if (task->path().filename() == self)
      continue;
    std::string name;
    std::getline(std::ifstream(task->path() / "comm"), name);
    if (named(name))
      return true;
  }
  return false;
}

void awaitQtHelperThreads() {
  const auto named = qtApplicationGone() ? isQtHelperThread : isQtHttpThread;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (threadsRemain(named) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

void awaitQtHelperThreadsAtExit() {
  static std::once_flag installed;
  std::call_once(installed, [] { std::atexit(awaitQtHelperThreads); });
}

}  // namespace orvanta
