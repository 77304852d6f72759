#include "client/ui/session/qt/default_notification_center.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QMetaObject>
#include <QQmlEngine>

namespace orvanta {

DefaultNotificationCenter::DefaultNotificationCenter(QObject* parent) : QObject(parent) {}

DefaultNotificationCenter& DefaultNotificationCenter::shared() {
  // Lives as long as the process: observers in any engine share it.
  static auto* center = [] {
    auto* made = new DefaultNotificationCenter;
    if (auto* application = QCoreApplication::instance())
      made->moveToThread(application->thread());
    return made;
  }();
  return *center;
}

DefaultNotificationCenter* DefaultNotificationCenter::create(QQmlEngine*, QJSEngine*) {
  auto& center = shared();
  QJSEngine::setObjectOwnership(&center, QJSEngine::CppOwnership);
  return &center;
}

void DefaultNotificationCenter::post(const QString& name) {
  QMetaObject::invokeMethod(
      this, [this, name] { Q_EMIT posted(name); }, Qt::QueuedConnection);
}

}  // namespace orvanta
