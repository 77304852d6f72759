#include "client/framework/qt/main_thread_executor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "client/logging/logging.h"

namespace orvanta {

Executor mainThreadExecutor() {
  return [](std::function<void()> task) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
      Logging::shared().logger().error("ViewModel", "No application object: main-thread task dropped");
      return;
    }
    QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
  };
}

bool isMainThread() {
  QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

}  // namespace orvanta
