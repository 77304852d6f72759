#pragma once

#include <QtQml/qqmlregistration.h>

#include <QString>

#include <memory>

#include "client/control/events/session_events.h"
#include "client/framework/models/session_model.h"
#include "client/framework/qt/view_model.h"
#include "client/ui/session/session_ended_rules.h"

namespace orvanta {

// The session-ended screen's view of the session loop: whether there is a recording to decide on, the
// user's choices for it and for the received files, and where the recording can be fetched. A choice is
// only sent to the loop; the published values change when the loop's model comes back. Main thread.
class SessionEndedViewModel final : public ViewModelWithEvents<SessionUserEvent, SessionModel> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by SessionViewModels.")
  Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY valuesChanged)
  // 0: keep the recording for the technician; 1: delete it from the technician's storage.
  Q_PROPERTY(int recordingStorageChoice READ recordingStorageChoice NOTIFY valuesChanged)
  Q_PROPERTY(bool downloadRecordingCopy READ downloadRecordingCopy NOTIFY valuesChanged)
  // Empty without an address.
  Q_PROPERTY(QString recordingShareURL READ recordingShareURL NOTIFY valuesChanged)
  Q_PROPERTY(bool deleteTransferredFiles READ deleteTransferredFiles NOTIFY valuesChanged)

 public:
  explicit SessionEndedViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  const SessionEndedValues& values() const { return values_; }
  bool hasRecording() const { return values_.hasRecording; }
  int recordingStorageChoice() const { return recordingChoiceIndex(values_.recordingStorageChoice); }
  bool downloadRecordingCopy() const { return values_.downloadRecordingCopy; }
  QString recordingShareURL() const;
  bool deleteTransferredFiles() const { return values_.deleteTransferredFiles; }

  // The user's choices, each sent to the session loop as it is.
  Q_INVOKABLE void setRecordingStorageChoice(int choice);
  Q_INVOKABLE void setDownloadRecordingCopy(bool copy);
  Q_INVOKABLE void setDeleteTransferredFiles(bool remove);

 Q_SIGNALS:
  // After every model, also when nothing changed.
  void valuesChanged();

 protected:
  void update(const SessionModel& model) override;

 private:
  SessionEndedValues values_;
};

}  // namespace orvanta
