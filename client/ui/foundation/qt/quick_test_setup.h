#pragma once

#include <QObject>

class QQmlEngine;

namespace orvanta {

// The set-up of every Quick Test program: the foundation's engine set-up and "T:" + key texts, installed
// before any test file is loaded.
class QuickTestSetup final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public Q_SLOTS:
  void applicationAvailable();
  void qmlEngineAvailable(QQmlEngine* engine);
};

}  // namespace orvanta
