#include "client/ui/foundation/qt/foundation_engine.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QQmlEngine>

#include "client/ui/foundation/qt/ov_glyph_image_provider.h"
#include "client/ui/foundation/qt/ov_logo_image_provider.h"
#include "client/ui/foundation/qt/ov_theme.h"

namespace orvanta {
namespace {

// Qt names its helper threads after their class ("QQmlThread", "QQuickPixmapReader"), its pool's "Thread
// (pooled)"; the process's own threads carry names of their own.
bool isQtHelperThread(const std::string& name) {
  return name.starts_with('Q') || name == "Thread (pooled)";
}

bool qtHelperThreadsRemain() {
  const std::string self = std::to_string(::gettid());
  std::error_code error;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
       task.increment(error)) {
    if (task->path().filename() == self)
      continue;
    std::string name;
    std::getline(std::ifstream(task->path() / "comm"), name);
    if (isQtHelperThread(name))
      return true;
  }
  return false;
}

// Qt's threads are detached: one that Qt stopped as the application object went (the QML loader's, the
// pool's) still releases its thread record after Qt saw it finish, and the leak check of a sanitizer build,
// run at exit in that moment, reports the record as lost. Waits for them, briefly, once they were told to
// end; while the application object lives (an exit from within the event loop) they were not, and it does not.
void awaitQtHelperThreads() {
  if (QCoreApplication::instance() != nullptr)
    return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (qtHelperThreadsRemain() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

void setUpFoundationEngine(QQmlEngine& engine) {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(awaitQtHelperThreads); });
  const QString id = QString::fromLatin1(OVTheme::kImageProviderId);
  if (!engine.imageProvider(id))
    engine.addImageProvider(id, new OVLogoImageProvider(OVTheme::shared()));
  const QString glyphs = QString::fromLatin1(OVGlyphImageProvider::kId);
  if (!engine.imageProvider(glyphs))
    engine.addImageProvider(glyphs, new OVGlyphImageProvider);
}

}  // namespace orvanta
