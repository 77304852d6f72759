#include "client/ui/session/qt/state_view_model.h"

#include <utility>

namespace orvanta {

StateViewModel::StateViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

void StateViewModel::addFocusOnChatValue(bool focusOnChat) {
  send(StateUserEvent{StateUserEvent::AddFocusOnChatValue{focusOnChat}});
}

void StateViewModel::update(const StateModel& model) {
  setDataModel(model);
  if (model.focusOnChat == focusOnChat_)
    return;
  focusOnChat_ = model.focusOnChat;
  Q_EMIT focusOnChatChanged();
}

}  // namespace orvanta
