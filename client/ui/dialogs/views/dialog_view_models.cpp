#include "client/ui/dialogs/views/dialog_view_models.h"

#include <QtQml/qqmlextensionplugin.h>

#include <mutex>

#include "client/framework/registry/view_model_registry.h"
#include "client/ui/dialogs/qt/notifications_view_model.h"
#include "client/ui/dialogs/views/about_view_model.h"
#include "client/ui/dialogs/views/consent_view_model.h"
#include "client/ui/dialogs/views/end_session_view_model.h"
#include "client/ui/dialogs/views/session_code_prompt_view_model.h"
#include "client/ui/remote_control/remote_control_view_model.h"

// NotificationsView shows the update module's removal dialog: every program that loads the dialogs gets that
// module with them.
Q_IMPORT_QML_PLUGIN(Orvanta_UpdatePlugin)

#ifndef ORVANTA_WEB_HOST
#define ORVANTA_WEB_HOST "www.orvanta.com"
#endif

namespace orvanta {

namespace {

std::mutex& servicesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<Services>& installedServices() {
  static std::shared_ptr<Services> services;
  return services;
}

}  // namespace

DialogViewModels* DialogViewModels::create(QQmlEngine*, QJSEngine*) {
  return new DialogViewModels(nullptr);
}

DialogViewModels::DialogViewModels(QObject* parent) : QObject(parent) {}

void DialogViewModels::setServices(std::shared_ptr<Services> services) {
  std::lock_guard lock(servicesMutex());
  installedServices() = std::move(services);
}

std::shared_ptr<Services> DialogViewModels::services() {
  {
    std::lock_guard lock(servicesMutex());
    if (installedServices())
      return installedServices();
  }
  return view_model_registry::current();
}

QObject* DialogViewModels::sessionCodePrompt(QObject* owner) const {
  return new SessionCodePromptViewModel(services(), owner);
}

QObject* DialogViewModels::consent(QObject* owner) const {
  return new ConsentViewModel(services(), ConsentViewModel::Options{{}, ORVANTA_WEB_HOST, {}}, owner);
}

QObject* DialogViewModels::endSession(QObject* owner) const {
  return new EndSessionViewModel(services(), owner);
}

}  // namespace orvanta

namespace orvanta {

QObject* DialogViewModels::remoteControl(QObject* owner, bool polling) const {
  return new RemoteControlViewModel(services(), polling, {}, owner);
}

QObject* DialogViewModels::notifications(QObject* owner) const {
  return new NotificationsViewModel(services(), owner);
}

QObject* DialogViewModels::about(QObject* owner) const {
  return new AboutViewModel(AboutViewModel::programOptions(), owner);
}

}  // namespace orvanta
