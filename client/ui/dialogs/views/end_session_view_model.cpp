#include "client/ui/dialogs/views/end_session_view_model.h"

#include <utility>

namespace orvanta {

EndSessionViewModel::EndSessionViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

void EndSessionViewModel::updateFileDeletePolicy(bool deleteFiles) {
  send(SessionUserEvent{SessionUserEvent::UpdateFileDeletePolicy{deleteFiles}});
}

void EndSessionViewModel::update(const SessionModel& model) {
  setDataModel(model);
  Q_EMIT deleteFileUponDownloadChanged();
}

}  // namespace orvanta
