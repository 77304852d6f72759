#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

#include "client/ui/session/qt/session_view_models.h"

namespace orvanta {

class TestLoopsService;

// Loops for the session views' tests: the client, session, file-transfer, transport and state models as the
// test sets them, every user event the views send (by name, in order), and the announcements and window requests. With `echoChoices` the session loop keeps the end-of-session choices and publishes
// them, as the real loop does. Main thread.
class SessionTestLoops : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(orvanta::SessionViewModels* viewModels READ viewModels CONSTANT)
  Q_PROPERTY(QStringList sentEvents READ sentEvents NOTIFY recorded)
  Q_PROPERTY(QStringList announcements READ announcements NOTIFY recorded)
  Q_PROPERTY(QStringList windowRequests READ windowRequests NOTIFY recorded)
  Q_PROPERTY(bool echoChoices READ echoChoices WRITE setEchoChoices NOTIFY echoChoicesChanged)

 public:
  explicit SessionTestLoops(QObject* parent = nullptr);
  ~SessionTestLoops() override;

  SessionViewModels* viewModels() const { return viewModels_.get(); }
  QStringList sentEvents() const { return sentEvents_; }
  QStringList announcements() const { return announcements_; }
  QStringList windowRequests() const { return windowRequests_; }
  bool echoChoices() const { return echoChoices_; }
  void setEchoChoices(bool echo);

  // `kind` names a client state; `value` is the seconds of "autoclosing" and the auto-close flag of
  // "sessionEnded" (non-zero: true); "offline" wraps "connected".
  Q_INVOKABLE void setClientState(const QString& kind, int value = 0, const QString& pin = QString());
  Q_INVOKABLE void setSession(bool recorded,
                              bool optedOut,
                              const QString& downloadPage,
                              int storageChoice,
                              bool downloadCopy,
                              bool deleteFiles);
  Q_INVOKABLE void setWindowViewMode(const QString& mode);
  // `count` received files on disk.
  Q_INVOKABLE void setReceivedFiles(int count);
  Q_INVOKABLE void setReconnecting(bool reconnecting);
  Q_INVOKABLE void setFocusOnChat(bool focus);
  // The notifications loop's pending questions, oldest first: true for a modal one.
  Q_INVOKABLE void setNotifications(const QVariantList& modal);
  Q_INVOKABLE void clear();

  // Called by the service for each user event, on the main thread.
  void record(const QString& event);
  void recordAnnouncement(const QString& text);

 Q_SIGNALS:
  void recorded();
  void echoChoicesChanged();

 private:
  std::shared_ptr<TestLoopsService> loops_;
  std::shared_ptr<Services> services_;
  std::unique_ptr<SessionViewModels> viewModels_;
  QStringList sentEvents_;
  QStringList announcements_;
  QStringList windowRequests_;
  bool echoChoices_ = false;
};

}  // namespace orvanta
