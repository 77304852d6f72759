#include "client/ui/application/application_view_model.h"

#include <string>
#include <utility>
#include <vector>

namespace orvanta {

ApplicationViewModel::ApplicationViewModel(std::shared_ptr<Services> services,
                                           ApplyUIState applyUIState,
                                           bool hideUI,
                                           QObject* parent)
    : ViewModelWithEvents(std::move(services), parent), applyUIState_(std::move(applyUIState)) {
  setDataModel(initialModel(hideUI));
}

ApplicationModel ApplicationViewModel::initialModel(bool hideUI) {
  ApplicationModel model;
  model.uiState = hideUI ? ApplicationModel::UIState::hidden : ApplicationModel::UIState::visibile;
  return model;
}

void ApplicationViewModel::update(const ApplicationModel& model) {
  if (applyUIState_)
    applyUIState_(model.uiState);
  setDataModel(model);
}

void ApplicationViewModel::close() {
  send(ApplicationUserEvent{ApplicationUserEvent::Close{}});
}

void ApplicationViewModel::openScreenRecordingInSettings() {
  send(ApplicationUserEvent{ApplicationUserEvent::OpenScreenRecordingInSettings{}});
}

void ApplicationViewModel::removeExisitingInstallations(const QStringList& paths) {
  std::vector<std::string> list;
  list.reserve(static_cast<std::size_t>(paths.size()));
  for (const auto& path : paths)
    list.push_back(path.toStdString());
  send(ApplicationUserEvent{ApplicationUserEvent::RemoveExisitingInstallations{std::move(list)}});
}

}  // namespace orvanta
