#include "client/ui/statusbar/qt/session_view_model.h"

#include "client/collaboration/events/laser_pointer_model.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/framework/services/data_model_service.h"
#include "client/media/events/remote_control_model.h"
#include "client/ui/statusbar/qt/key_text.h"

namespace orvanta {

SessionViewModel::SessionViewModel(QObject* parent)
    : SessionViewModel(view_model_registry::current(), parent) {}

SessionViewModel::SessionViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

bool SessionViewModel::onlyFileTransferMode() const {
  return dataModel().windowViewMode == SessionWindowViewMode::onlyFileTrasfer;
}

bool SessionViewModel::recording() const {
  const auto model = dataModel();
  return model.sessionData && model.sessionData->settings && model.sessionData->settings->recording;
}

QString SessionViewModel::fileTransferPolicyText() const {
  return QString::fromUtf8(std::string(rawValue(fileTransferPolicy())));
}

QString SessionViewModel::sessionStateText() const {
  return QString::fromStdString(dataModel().state.description());
}

void SessionViewModel::update(const SessionModel& model) {
  // The other loops' current models, as the data-model service holds them now.
  SessionViewContext context;
  context.agent = keyText("Agent");
  if (auto dataModels = services() ? services()->dataModel() : nullptr) {
    if (auto current = dataModels->sessionModel()) {
      for (const auto& request : current->approvedPermissionRequests)
        context.approvedIds.push_back(request.id);
    }
    if (auto remoteControl = dataModels->model<RemoteControlModel>())
      context.remoteControl = remoteControl->state;
    if (auto laser = dataModels->model<LaserPointerModel>())
      context.laserPointerStarted = laser->started;
  }
  const SessionViewState next = deriveSessionViewState(model, context);
  const SessionViewState previous = state_;
  // Derived values first: observers of the model's change read them.
  state_ = next;
  setDataModel(model);
  Q_EMIT deleteFileUponDownloadChanged();
  Q_EMIT sessionPausedChanged();
  Q_EMIT viewersCountChanged();
  // Only the names are compared: an unchanged list announces nothing.
  if (next.viewersString != previous.viewersString)
    Q_EMIT viewersStringChanged();
  Q_EMIT remoteControllerAgentStringChanged();
  Q_EMIT screenLaserPointerAgentStringChanged();
}

}  // namespace orvanta
