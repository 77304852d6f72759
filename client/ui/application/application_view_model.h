#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "client/control/events/application_events.h"
#include "client/framework/models/application_model.h"
#include "client/framework/qt/view_model.h"

namespace orvanta {

// Mirrors the application loop's model for the views. Every model it applies first hands its user-interface
// state to the main window (shown or hidden, a regular or an accessory application), then publishes the
// model. Made only in the copy of the client that runs inside the agent. Main thread.
class ApplicationViewModel final : public ViewModelWithEvents<ApplicationUserEvent, ApplicationModel> {
  Q_OBJECT
  Q_PROPERTY(bool uiVisible READ uiVisible NOTIFY dataModelChanged)
  Q_PROPERTY(bool ableToShareScreen READ ableToShareScreen NOTIFY dataModelChanged)

 public:
  // `MainWindowController::applyUIState` in the application; nothing is applied without one.
  using ApplyUIState = std::function<void(ApplicationModel::UIState)>;

  // Starts from the loop's initial model, hidden when the client was started with "hideUI".
  ApplicationViewModel(std::shared_ptr<Services> services,
                       ApplyUIState applyUIState,
                       bool hideUI,
                       QObject* parent = nullptr);

  // The model the view model shows before the loop's first value arrives.
  static ApplicationModel initialModel(bool hideUI);

  bool uiVisible() const { return dataModel().uiState == ApplicationModel::UIState::visibile; }
  bool ableToShareScreen() const { return dataModel().ableToShareScreen; }

  Q_INVOKABLE void close();
  Q_INVOKABLE void openScreenRecordingInSettings();
  Q_INVOKABLE void removeExisitingInstallations(const QStringList& paths);

 protected:
  void update(const ApplicationModel& model) override;

 private:
  ApplyUIState applyUIState_;
};

}  // namespace orvanta
