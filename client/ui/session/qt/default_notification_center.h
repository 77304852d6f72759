#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QJSEngine;
class QQmlEngine;

namespace orvanta {

// The process's in-app notices by name, without object or payload ("SwitchToChatTab",
// "SwitchToFileTransferTab", "MainWindowDidPresent"): whoever posts one reaches every view that listens.
// Observers hear it on the main thread.
class DefaultNotificationCenter final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static DefaultNotificationCenter& shared();
  static DefaultNotificationCenter* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // From any thread; delivered on the main thread, in posting order.
  Q_INVOKABLE void post(const QString& name);

 Q_SIGNALS:
  void posted(const QString& name);

 private:
  explicit DefaultNotificationCenter(QObject* parent = nullptr);
};

}  // namespace orvanta
