#include "client/ui/dialogs/qt/request_view_model.h"

#include <utility>

namespace orvanta {

RequestViewModel::RequestViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

void RequestViewModel::update(const NotificationsModel& model) {
  setDataModel(model);
  lists_ = updateRequestLists(lists_, model);
  Q_EMIT requestsChanged();
}

}  // namespace orvanta
