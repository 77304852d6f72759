#include "client/ui/statusbar/qt/log_viewer_brief_view_model.h"

#include <QPointer>

#include "client/framework/models/session_model.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/logging/logging.h"

namespace orvanta {

LogViewerBriefViewModel::LogViewerBriefViewModel(QObject* parent)
    : LogViewerBriefViewModel(view_model_registry::current(), parent) {}

LogViewerBriefViewModel::LogViewerBriefViewModel(std::shared_ptr<Services> services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  auto controller = services_ ? services_->controller() : nullptr;
  auto provider = controller ? controller->dataProvider() : nullptr;
  auto publisher = provider ? provider->getPublisher<SessionModel>() : std::nullopt;
  if (!publisher) {
    Logging::shared().logger().fatal(kLogComponent, "Failed to get data publisher for SessionModel.");
    return;
  }
  // The lines are taken on the session loop's thread; only the assignment hops to the main thread.
  QPointer<LogViewerBriefViewModel> self(this);
  publisher->map([](const SessionModel& model) { return model.statusMessages; })
      .sink([self](const std::vector<std::string>& lines) {
        mainThreadExecutor()([self, lines] {
          if (!self)
            return;
          self->messages_ = lines;
          Q_EMIT self->messagesChanged();
        });
      })
      .store(subscribers_);
}

LogViewerBriefViewModel::~LogViewerBriefViewModel() {
  subscribers_.clear();
}

QStringList LogViewerBriefViewModel::messageList() const {
  QStringList list;
  list.reserve(static_cast<qsizetype>(messages_.size()));
  for (const auto& line : messages_)
    list.push_back(QString::fromStdString(line));
  return list;
}

}  // namespace orvanta
