#pragma once

#include <QtQml/qqmlregistration.h>

#include <memory>

#include "client/control/state/state_events.h"
#include "client/framework/models/state_model.h"
#include "client/framework/qt/view_model.h"

namespace orvanta {

// The chat pane's focus-on-chat choice, kept by the state loop for the whole session. The pane sends its
// toggle's changes here and shows what the loop keeps. Main thread.
class StateViewModel final : public ViewModelWithEvents<StateUserEvent, StateModel> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by SessionViewModels.")
  Q_PROPERTY(bool focusOnChat READ focusOnChat NOTIFY focusOnChatChanged)

 public:
  explicit StateViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  // True until the loop's first model says otherwise.
  bool focusOnChat() const { return focusOnChat_; }

  Q_INVOKABLE void addFocusOnChatValue(bool focusOnChat);

 Q_SIGNALS:
  // Only on a real change.
  void focusOnChatChanged();

 protected:
  void update(const StateModel& model) override;

 private:
  bool focusOnChat_ = true;
};

}  // namespace orvanta
