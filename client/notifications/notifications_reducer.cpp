#include "client/notifications/notifications_reducer.h"

#include <algorithm>
#include <utility>

#include "base/overloaded.h"

namespace orvanta {

namespace {

using Response = AppNotification::ResponseType;
using External = NotificationsExternalEvent;
using User = NotificationsUserEvent;
using Effect = NotificationsEffect;
using Presentation = AppNotification::PresentationType;

AppNotification record(const NotificationStamp& stamp,
                       std::string message,
                       AppNotification::NotificationType type,
                       Response response,
                       Presentation presentation) {
  AppNotification notification;
  notification.id = stamp.id;
  notification.created = stamp.created;
  notification.description = std::move(message);
  notification.notificationType = type;
  notification.responseType = std::move(response);
  notification.presentationType = presentation;
  return notification;
}

// Whatever was pending in `before` and is gone from `after`, and must not go unanswered.
std::vector<Effect> withdrawnEffects(const NotificationsModel& before, const NotificationsModel& after) {
  std::vector<Effect> effects;
  for (const auto& notification : before.notifications) {
    const bool refusable = notification.responseType.is<Response::CertWarningDialog>() ||
                           notification.responseType.is<Response::ProxyUserPasswordPromptDialog>();
    if (refusable && !after.hasNotification(notification.id))
      effects.push_back(Effect{Effect::NotificationWithdrawn{notification}});
  }
  return effects;
}

NotificationsUpdate removal(const NotificationsModel& model, NotificationsModel next) {
  auto effects = withdrawnEffects(model, next);
  return NotificationsUpdate::next(std::move(next), std::move(effects));
}

NotificationsUpdate reduceExternal(const NotificationsModel& model,
                                   const External& event,
                                   const NotificationStamp& stamp) {
  if (auto notification = makeNotification(event, stamp)) {
    if (model.bypassUserPrompt)
      return NotificationsUpdate::effectsOnly({Effect{Effect::NotificationAutoAcknowledged{*notification}}});
    if (notification->responseType.is<Response::BlockedFilesDialog>())
      return NotificationsUpdate::next(model.appendMergingBlockedFiles(*notification));
    NotificationsModel next = model;
    next.notifications.push_back(std::move(*notification));
    return NotificationsUpdate::next(std::move(next));
  }
  return std::visit(Overloaded{
                        [&](const External::BypassUserPrompting& item) {
                          NotificationsModel next = model;
                          next.bypassUserPrompt = item.bypass;
                          return NotificationsUpdate::next(std::move(next));
                        },
                        [&](const External::CancelAllRequests& item) {
                          NotificationsModel next = model;
                          const auto type = notificationType(item.withPermissionType);
                          std::erase_if(next.notifications, [&](const AppNotification& pending) {
                            return pending.notificationType == type;
                          });
                          return removal(model, std::move(next));
                        },
                        [&](const External::CancelPendingNotification& item) {
                          return removal(model, model.removeNotifications(item.matchingMessage));
                        },
                        [&](const External::Shutdown&) {
                          NotificationsModel next = model;
                          next.notifications.clear();
                          next.bypassUserPrompt = true;
                          return removal(model, std::move(next));
                        },
                        [&](const External::CancelCurrentPendingNotification&) {
                          if (model.notifications.empty())
                            return NotificationsUpdate::noChange();
                          NotificationsModel next = model;
                          const std::string id = model.notifications.front().id;
                          std::erase_if(next.notifications,
                                        [&](const AppNotification& pending) { return pending.id == id; });
                          return removal(model, std::move(next));
                        },
                        [&](const External::CancelAllPendingNotifications&) {
                          NotificationsModel next = model;
                          next.notifications.clear();
                          return removal(model, std::move(next));
                        },
                        [&](const External::CancelAllFileTransferNotifications&) {
                          return removal(model, model.removeFileTransferNotifications());
                        },
                        [&](const auto&) { return NotificationsUpdate::noChange(); },
                    },
                    event.value);
}

Effect answerEffect(const User& event) {
  return std::visit(
      Overloaded{
          [](const User::Acknowledge& item) {
            return Effect{Effect::NotificationAcknowledged{item.notification}};
          },
          [](const User::AcknowledgeYesNo& item) {
            return Effect{Effect::NotificationAcknowledgedYesNo{item.result, item.notification}};
          },
          [](const User::AcknowledgeProxyUserPassword& item) {
            return Effect{Effect::NotificationProxyUserPasswordAcknowledged{
                item.result, item.user, item.password, item.notification}};
          },
          [](const User::AcknowledgeRebootOption& item) {
            return Effect{Effect::NotificationRebootOptionAcknowledged{item.result, item.notification}};
          },
          [](const User::AcknowledgePermissionRequest& item) {
            return Effect{Effect::NotificationPermissionRequestAcknowledged{item.allow, item.alwaysAllow,
                                                                            item.notification}};
          },
          [](const User::AcknowledgeFileDownloadRequest& item) {
            return Effect{Effect::NotificationFileDownloadRequestAcknowledged{item.allow, item.alwaysAllow,
                                                                              item.notification}};
          },
          [](const User::AcknowledgeBlockedFiles& item) {
            return Effect{Effect::NotificationBlockedFilesAcknowledged{item.notification}};
          },
      },
      event.value);
}

NotificationsUpdate reduceUser(const NotificationsModel& model, const User& event) {
  const std::string& id = event.notification().id;
  // An answer to a question no longer pending (answered already, withdrawn) is dropped: its callback has run
  // or its sender has given up on it.
  if (!model.hasNotification(id))
    return NotificationsUpdate::noChange();
  NotificationsModel next = model;
  std::erase_if(next.notifications, [&](const AppNotification& pending) { return pending.id == id; });
  return NotificationsUpdate::next(std::move(next), {answerEffect(event)});
}

}  // namespace

std::optional<AppNotification> makeNotification(const NotificationsExternalEvent& event,
                                                const NotificationStamp& stamp) {
  using Type = AppNotification::NotificationType;
  return std::visit(
      Overloaded{
          [&](const External::Confirm& item) -> std::optional<AppNotification> {
            return record(stamp, item.message, item.notificationType,
                          Response{Response::OkOnlyDialog{item.callback}}, Presentation::modal);
          },
          [&](const External::ConfirmYesNo& item) -> std::optional<AppNotification> {
            return record(stamp, item.message, item.notificationType,
                          Response{Response::YesNoDialog{item.callback, item.defaultYes, item.label}},
                          Presentation::modal);
          },
          [&](const External::ConfirmEndSession& item) -> std::optional<AppNotification> {
            return record(stamp, item.message, item.notificationType,
                          Response{Response::EndSessionDialog{item.callback, item.showDeleteCheckbox}},
                          Presentation::modal);
          },
          [&](const External::ConfirmFileDownload& item) -> std::optional<AppNotification> {
            auto notification =
                record(stamp, item.message, item.notificationType,
                       Response{Response::FileDownloadDialog{item.callback}}, Presentation::modal);
            notification.extra = AppNotification::Extra(item.files);
            return notification;
          },
          [&](const External::ShowBlockedFiles& item) -> std::optional<AppNotification> {
            auto notification =
                record(stamp, item.message, item.notificationType,
                       Response{Response::BlockedFilesDialog{item.callback}}, Presentation::nonModal);
            notification.extra = AppNotification::Extra(item.files);
            return notification;
          },
          [&](const External::ConfirmCertWarning& item) -> std::optional<AppNotification> {
            return record(stamp, item.message, item.notificationType,
                          Response{Response::CertWarningDialog{item.callback, item.defaultProceed}},
                          Presentation::modal);
          },
          [&](const External::RemoveExistingCopiesOfAppConfirmation& item) -> std::optional<AppNotification> {
            return record(
                stamp, item.message, item.notificationType,
                Response{Response::RemoveExistingAppsDialog{item.paths, item.callback, item.defaultProceed}},
                Presentation::nonModal);
          },
          [&](const External::RequestProxyUserPassword& item) -> std::optional<AppNotification> {
            return record(stamp, item.message, Type::information,
                          Response{Response::ProxyUserPasswordPromptDialog{item.callback}},
                          Presentation::modal);
          },
          [&](const External::RequestPermission& item) -> std::optional<AppNotification> {
            auto notification =
                record(stamp, item.message, notificationType(item.permissionType),
                       Response{Response::PermissionRequestDialog{item.callback}}, Presentation::nonModal);
            notification.requestor = item.requestor;
            return notification;
          },
          [](const auto&) -> std::optional<AppNotification> { return std::nullopt; },
      },
      event.value);
}

NotificationsUpdate reduceNotifications(const NotificationsModel& model,
                                        const NotificationsEvent& event,
                                        const NotificationStamp& stamp) {
  switch (event.value.index()) {
    case 0:
      return reduceUser(model, std::get<0>(event.value));
    case 2:
      return reduceExternal(model, std::get<2>(event.value), stamp);
  }
  return NotificationsUpdate::noChange();
}

}  // namespace orvanta
