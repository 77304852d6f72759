#include "client/notifications/notifications_effect_handler.h"

#include <utility>

#include "base/overloaded.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

using Response = AppNotification::ResponseType;
using Effect = NotificationsEffect;

template <typename F, typename... Args>
void call(const F& callback, Args&&... args) {
  if (callback)
    callback(std::forward<Args>(args)...);
}

void logInfo(const std::string& message) {
  Logging::shared().logger().info(NotificationsEffectHandler::kLogComponent, message);
}

std::string yesNoLine(const AppNotification& notification, bool result) {
  return "notification: " + notification.description + " Response(Y/N): " + (result ? "Yes" : "No");
}

}  // namespace

NotificationsEffectHandler::NotificationsEffectHandler(Options options) : options_(std::move(options)) {}

void NotificationsEffectHandler::handle(const NotificationsEffect& effect) const {
  std::visit(
      Overloaded{
          [&](const Effect::NotificationAutoAcknowledged& item) { autoAcknowledge(item.notification); },
          [&](const Effect::NotificationAcknowledged& item) { acknowledge(item.notification); },
          [&](const Effect::NotificationAcknowledgedYesNo& item) {
            acknowledgeYesNo(item.result, item.notification);
          },
          [&](const Effect::NotificationProxyUserPasswordAcknowledged& item) {
            if (const auto* proxy = std::get_if<Response::ProxyUserPasswordPromptDialog>(
                    &item.notification.responseType.value))
              call(proxy->callback, item.result, item.user, item.password);
            logInfo(yesNoLine(item.notification, item.result));
          },
          [&](const Effect::NotificationRebootOptionAcknowledged& item) {
            logInfo("notification: " + item.notification.description +
                    " Response(DialogRebootOption): " + caseName(item.result));
          },
          [&](const Effect::NotificationPermissionRequestAcknowledged& item) {
            if (const auto* permission =
                    std::get_if<Response::PermissionRequestDialog>(&item.notification.responseType.value))
              call(permission->callback, item.allow, item.alwaysAllow);
          },
          [&](const Effect::NotificationFileDownloadRequestAcknowledged& item) {
            if (const auto* download =
                    std::get_if<Response::FileDownloadDialog>(&item.notification.responseType.value))
              call(download->callback, item.allow, item.alwaysAllow);
          },
          [&](const Effect::NotificationBlockedFilesAcknowledged& item) {
            if (const auto* blocked =
                    std::get_if<Response::BlockedFilesDialog>(&item.notification.responseType.value))
              call(blocked->callback);
          },
          [&](const Effect::NotificationWithdrawn& item) { withdraw(item.notification); },
      },
      effect.value);
}

void NotificationsEffectHandler::autoAcknowledge(const AppNotification& notification) const {
  const bool grant = options_.unattended;
  std::visit(
      Overloaded{
          [](const Response::YesNoDialog& dialog) { call(dialog.callback, dialog.defaultYes); },
          [](const Response::EndSessionDialog& dialog) { call(dialog.callback, true); },
          [](const Response::CertWarningDialog& dialog) { call(dialog.callback, dialog.defaultProceed); },
          [&](const Response::FileDownloadDialog& dialog) { call(dialog.callback, grant, false); },
          [](const Response::BlockedFilesDialog& dialog) { call(dialog.callback); },
          [](const Response::RemoveExistingAppsDialog& dialog) {
            call(dialog.callback, dialog.defaultProceed);
          },
          [](const Response::OkOnlyDialog& dialog) { call(dialog.callback); },
          [](const Response::ProxyUserPasswordPromptDialog& dialog) {
            call(dialog.callback, false, std::string(), std::string());
          },
          [&](const Response::PermissionRequestDialog& dialog) { call(dialog.callback, grant, false); },
      },
      notification.responseType.value);
}

void NotificationsEffectHandler::acknowledge(const AppNotification& notification) const {
  const auto& response = notification.responseType.value;
  // A plain acknowledgement grants nothing: a permission request answered this way is refused.
  if (const auto* permission = std::get_if<Response::PermissionRequestDialog>(&response))
    call(permission->callback, false, false);
  else if (const auto* proxy = std::get_if<Response::ProxyUserPasswordPromptDialog>(&response))
    call(proxy->callback, false, std::string(), std::string());
  else if (const auto* ok = std::get_if<Response::OkOnlyDialog>(&response))
    call(ok->callback);
  logInfo("notification: " + notification.description);
}

void NotificationsEffectHandler::acknowledgeYesNo(bool result, const AppNotification& notification) const {
  std::visit(
      Overloaded{
          [&](const Response::YesNoDialog& dialog) { call(dialog.callback, result); },
          [&](const Response::EndSessionDialog& dialog) { call(dialog.callback, result); },
          [&](const Response::CertWarningDialog& dialog) { call(dialog.callback, result); },
          [&](const Response::RemoveExistingAppsDialog& dialog) { call(dialog.callback, result); },
          [&](const Response::FileDownloadDialog& dialog) { call(dialog.callback, result, false); },
          [&](const Response::PermissionRequestDialog& dialog) { call(dialog.callback, result, false); },
          [](const Response::BlockedFilesDialog& dialog) { call(dialog.callback); },
          [](const Response::ProxyUserPasswordPromptDialog& dialog) {
            call(dialog.callback, false, std::string(), std::string());
          },
          [](const Response::OkOnlyDialog&) {},
      },
      notification.responseType.value);
  logInfo(yesNoLine(notification, result));
  if (options_.reportResponseTime) {
    const auto elapsed = options_.now() - notification.created;
    options_.reportResponseTime(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }
}

void NotificationsEffectHandler::withdraw(const AppNotification& notification) const {
  const auto& response = notification.responseType.value;
  if (const auto* cert = std::get_if<Response::CertWarningDialog>(&response))
    call(cert->callback, false);
  else if (const auto* proxy = std::get_if<Response::ProxyUserPasswordPromptDialog>(&response))
    call(proxy->callback, false, std::string(), std::string());
  else
    return;
  logInfo("notification withdrawn unanswered: " + notification.description + " Response(Y/N): No");
}

}  // namespace orvanta
