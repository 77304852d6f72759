#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "client/control/events/session_events.h"
#include "client/framework/models/session_model.h"
#include "client/framework/qt/view_model.h"
#include "client/ui/statusbar/session_view_state.h"

namespace orvanta {

// The session window's view model: the session model made ready to show (paused, who watches, who controls
// and who points, the deletion choice, the session's switches), and the session loop's user events the
// views send. The root view owns one and hands it to the session views. Main thread.
class SessionViewModel : public ViewModelWithEvents<SessionUserEvent, SessionModel> {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool sessionPaused READ sessionPaused NOTIFY sessionPausedChanged)
  Q_PROPERTY(bool deleteFileUponDownload READ deleteFileUponDownload NOTIFY deleteFileUponDownloadChanged)
  Q_PROPERTY(QString viewersString READ viewersStringText NOTIFY viewersStringChanged)
  Q_PROPERTY(qint64 viewersCount READ viewersCount NOTIFY viewersCountChanged)
  Q_PROPERTY(QString remoteControllerAgentString READ remoteControllerAgentText NOTIFY
                 remoteControllerAgentStringChanged)
  Q_PROPERTY(QString screenLaserPointerAgentString READ screenLaserPointerAgentText NOTIFY
                 screenLaserPointerAgentStringChanged)
  Q_PROPERTY(bool isChatEnabled READ isChatEnabled NOTIFY dataModelChanged)
  Q_PROPERTY(bool focusOnChat READ focusOnChat NOTIFY dataModelChanged)
  Q_PROPERTY(QString fileTransferPolicy READ fileTransferPolicyText NOTIFY dataModelChanged)
  // The session state's case name ("started", "paused", ...).
  Q_PROPERTY(QString sessionState READ sessionStateText NOTIFY dataModelChanged)
  Q_PROPERTY(bool onlyFileTransferMode READ onlyFileTransferMode NOTIFY dataModelChanged)
  // The start-stream answer asks for a recording and the user did not confirm opting out.
  Q_PROPERTY(bool recording READ recording NOTIFY dataModelChanged)
  Q_PROPERTY(bool recordingOptOutConfirmed READ recordingOptOutConfirmed NOTIFY dataModelChanged)
  Q_PROPERTY(QStringList allowedURLSchemes READ allowedURLSchemes CONSTANT)

 public:
  // On the view models' registry (view_model_registry.h), as the views make it.
  explicit SessionViewModel(QObject* parent = nullptr);
  explicit SessionViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  bool sessionPaused() const { return state_.sessionPaused; }
  bool deleteFileUponDownload() const { return state_.deleteFileUponDownload; }
  const std::string& viewersString() const { return state_.viewersString; }
  std::int64_t viewersCount() const { return state_.viewersCount; }
  const std::string& remoteControllerAgentString() const { return state_.remoteControllerAgentString; }
  const std::string& screenLaserPointerAgentString() const { return state_.screenLaserPointerAgentString; }
  bool isChatEnabled() const { return sessionChatEnabled(dataModel()); }
  bool focusOnChat() const { return sessionFocusOnChat(dataModel()); }
  FileTransferPolicy fileTransferPolicy() const { return sessionFileTransferPolicy(dataModel()); }
  bool onlyFileTransferMode() const;
  bool recording() const;
  bool recordingOptOutConfirmed() const { return dataModel().configuration.isRecordingOptOutConfirm; }
  static QStringList allowedURLSchemes() { return {"http", "https", "ftp"}; }

  QString viewersStringText() const { return QString::fromStdString(viewersString()); }
  QString remoteControllerAgentText() const { return QString::fromStdString(remoteControllerAgentString()); }
  QString screenLaserPointerAgentText() const {
    return QString::fromStdString(screenLaserPointerAgentString());
  }
  QString fileTransferPolicyText() const;
  QString sessionStateText() const;

  // The views' user events, sent without waiting.
  Q_INVOKABLE void pauseSession() { send(SessionUserEvent{SessionUserEvent::PauseSession{}}); }
  Q_INVOKABLE void resumeSession() { send(SessionUserEvent{SessionUserEvent::ResumeSession{}}); }
  Q_INVOKABLE void stopRemoteControl() { send(SessionUserEvent{SessionUserEvent::StopRemoteControl{}}); }
  Q_INVOKABLE void stopLaserPointer() { send(SessionUserEvent{SessionUserEvent::StopLaserPointer{}}); }
  Q_INVOKABLE void updateFileDeletePolicy(bool value) {
    send(SessionUserEvent{SessionUserEvent::UpdateFileDeletePolicy{value}});
  }
  Q_INVOKABLE void updateDownloadRecordingCopy(bool value) {
    send(SessionUserEvent{SessionUserEvent::UpdateDownloadRecordingCopy{value}});
  }

 Q_SIGNALS:
  void sessionPausedChanged();
  void deleteFileUponDownloadChanged();
  void viewersStringChanged();
  void viewersCountChanged();
  void remoteControllerAgentStringChanged();
  void screenLaserPointerAgentStringChanged();

 protected:
  void update(const SessionModel& model) override;

 private:
  SessionViewState state_;
};

}  // namespace orvanta
