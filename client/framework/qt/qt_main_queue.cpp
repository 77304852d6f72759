#include "client/framework/qt/qt_main_queue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>

#include "client/framework/qt/main_thread_executor.h"

namespace orvanta {

void QtMainQueue::post(Task task) {
  mainThreadExecutor()(std::move(task));
}

void QtMainQueue::postAfter(Duration delay, Task task) {
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(delay);
  // The timer is started on the main thread, so it fires there; the delay counts from the call (less the
  // hop to the main thread, which is at most one turn of the loop).
  auto start = [milliseconds, task = std::move(task)]() mutable {
    QTimer::singleShot(std::max<std::chrono::milliseconds>(milliseconds, {}), Qt::PreciseTimer,
                       QCoreApplication::instance(), std::move(task));
  };
  if (isMainThread())
    start();
  else
    post(std::move(start));
}

QtMainQueue& QtMainQueue::shared() {
  static QtMainQueue* queue = new QtMainQueue;
  return *queue;
}

}  // namespace orvanta
