#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace orvanta {

class Services;

// Makes the dialogs' view models for views that create their own (`DialogViewModels` in QML): each is owned
// by the object passed in and talks to the loops of the process's service registry, or of the registry
// installed with `setServices` (tests). Main thread.
class DialogViewModels final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static DialogViewModels* create(QQmlEngine* engine, QJSEngine* scriptEngine);
  explicit DialogViewModels(QObject* parent);

  // The registry the view models use from now on; null: the view models' registry (view_model_registry.h).
  static void setServices(std::shared_ptr<Services> services);
  static std::shared_ptr<Services> services();

  Q_INVOKABLE QObject* sessionCodePrompt(QObject* owner) const;
  Q_INVOKABLE QObject* consent(QObject* owner) const;
  Q_INVOKABLE QObject* endSession(QObject* owner) const;
  // Remote control's, for the permission alert: with `polling` the permission is asked every 2.0 s.
  Q_INVOKABLE QObject* remoteControl(QObject* owner, bool polling) const;
  // The main window's: the modal question of the notifications loop.
  Q_INVOKABLE QObject* notifications(QObject* owner) const;
  // The About box's: the build's version, the client configuration and the shared update driver.
  Q_INVOKABLE QObject* about(QObject* owner) const;
};

}  // namespace orvanta
