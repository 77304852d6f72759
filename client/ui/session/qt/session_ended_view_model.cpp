#include "client/ui/session/qt/session_ended_view_model.h"

#include <utility>

namespace orvanta {

SessionEndedViewModel::SessionEndedViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

QString SessionEndedViewModel::recordingShareURL() const {
  return values_.recordingShareURL ? QString::fromStdString(*values_.recordingShareURL) : QString();
}

void SessionEndedViewModel::setRecordingStorageChoice(int choice) {
  send(SessionUserEvent{SessionUserEvent::UpdateRecordingStorageChoice{recordingChoiceFromIndex(choice)}});
}

void SessionEndedViewModel::setDownloadRecordingCopy(bool copy) {
  send(SessionUserEvent{SessionUserEvent::UpdateDownloadRecordingCopy{copy}});
}

void SessionEndedViewModel::setDeleteTransferredFiles(bool remove) {
  send(SessionUserEvent{SessionUserEvent::UpdateFileDeletePolicy{remove}});
}

void SessionEndedViewModel::update(const SessionModel& model) {
  setDataModel(model);
  values_ = sessionEndedValues(model);
  Q_EMIT valuesChanged();
}

}  // namespace orvanta
