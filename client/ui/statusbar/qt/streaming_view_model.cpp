#include "client/ui/statusbar/qt/streaming_view_model.h"

#include <QGuiApplication>
#include <QScreen>

#include "client/control/events/application_events.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/framework/services/data_model_service.h"
#include "client/ui/statusbar/screen_border_rule.h"
#include "client/ui/statusbar/status_bar_rules.h"

namespace orvanta {

StreamingViewModel::StreamingViewModel(QObject* parent)
    : StreamingViewModel(view_model_registry::current(), parent) {}

StreamingViewModel::StreamingViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

QString StreamingViewModel::currentDisplayName() const {
  const auto model = dataModel();
  // A display's screen is the one covering exactly its frame; its name is the monitor's product name as the
  // monitor reports it, not the output's (a connector such as "HDMI-1", or "screen" on a virtual server).
  const auto name = displayName(model.currentDisplayID, model.displays,
                                [](const StreamingDisplay& display) -> std::optional<std::string> {
                                  const QRect frame(int(display.frame.x), int(display.frame.y),
                                                    int(display.frame.width), int(display.frame.height));
                                  for (QScreen* screen : QGuiApplication::screens()) {
                                    if (screen->geometry() == frame)
                                      return screen->model().trimmed().toStdString();
                                  }
                                  return std::nullopt;
                                });
  return QString::fromStdString(name);
}

void StreamingViewModel::detectOtherAppCopies() {
  if (eventDispatchService()) {
    eventDispatchService()->sendAsync(ApplicationExternalEvent{
        ApplicationExternalEvent::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{true}});
  }
}

void StreamingViewModel::update(const StreamingModel& model) {
  setDataModel(model);
  displays_ = model.displays;
  selectedDisplay_ = model.currentDisplayID;
  displaysValue_.set(model.displays);
  Q_EMIT displaysChanged();
  // The same rule as the headless driver's, without its log line.
  bool ableToShareScreen = false;
  if (auto dataModels = services() ? services()->dataModel() : nullptr) {
    if (auto application = dataModels->applicationModel())
      ableToShareScreen = application->ableToShareScreen;
  }
  if (const auto frame = screenBorderFrame(model, ableToShareScreen))
    screenBorderManager_.showBorder(*frame);
  else
    screenBorderManager_.hideBorder();
}

}  // namespace orvanta
