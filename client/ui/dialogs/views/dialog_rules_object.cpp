#include "client/ui/dialogs/views/dialog_rules_object.h"

#include "client/framework/models/session_model.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/services.h"
#include "client/ui/dialogs/dialog_rules.h"
#include "client/ui/dialogs/permission_alert_rules.h"
#include "client/ui/dialogs/session_code_rules.h"
#include "client/ui/dialogs/views/dialog_view_models.h"

namespace orvanta {

namespace {

std::string text(std::string_view key) {
  return qtTrId(std::string(key).c_str()).toStdString();
}

AppNotification::NotificationType notificationType(int value) {
  using Type = AppNotification::NotificationType;
  switch (value) {
    case 1:
      return Type::error;
    case 2:
      return Type::requestRemoteControl;
    case 3:
      return Type::requestLaserPointer;
    case 4:
      return Type::requestPrivacyCurtain;
    default:
      return Type::information;
  }
}

PermissionAlertType alertType(int value) {
  return value >= 0 && value <= 3 ? static_cast<PermissionAlertType>(value) : PermissionAlertType::unknown;
}

CertWarningButton certButton(int value) {
  return value == DialogRulesObject::Continue ? CertWarningButton::proceed : CertWarningButton::cancel;
}

}  // namespace

DialogRulesObject* DialogRulesObject::create(QQmlEngine*, QJSEngine*) {
  return new DialogRulesObject(nullptr);
}

DialogRulesObject::DialogRulesObject(QObject* parent) : QObject(parent) {}

bool DialogRulesObject::showsWrongLengthHint(const QString& code) const {
  return orvanta::showsWrongLengthHint(code.toStdString());
}

double DialogRulesObject::shakeOffset(double value) const {
  return orvanta::shakeOffset(value);
}

QString DialogRulesObject::infoIconName(int type) const {
  return QString::fromStdString(orvanta::infoIconName(notificationType(type)));
}

double DialogRulesObject::lowerPanelHeight(double dialogHeight, bool withDeleteCheckbox) const {
  return orvanta::lowerPanelHeight(dialogHeight, withDeleteCheckbox);
}

QVariant DialogRulesObject::proxyAnswer(bool save, const QString& user, const QString& password) const {
  const auto answer = proxyPromptAnswer(save, user.toStdString(), password.toStdString());
  return QVariantMap{{QStringLiteral("ok"), answer.ok},
                     {QStringLiteral("user"), QString::fromStdString(answer.user)},
                     {QStringLiteral("password"), QString::fromStdString(answer.password)}};
}

QVariantMap DialogRulesObject::certButtonRoles(int button, bool certificateAccepted) const {
  const auto roles = certWarningButtonRoles(certButton(button), certificateAccepted);
  return {{QStringLiteral("background"), QString::fromStdString(roles.background)},
          {QStringLiteral("label"), QString::fromStdString(roles.label)},
          {QStringLiteral("border"), QString::fromStdString(roles.border)}};
}

QVariant DialogRulesObject::certAnswer(int button, bool certificateAccepted) const {
  const auto answer = certWarningAnswer(certButton(button), certificateAccepted);
  return answer ? QVariant(*answer) : QVariant();
}

int DialogRulesObject::alertTypeFor(int type) const {
  return static_cast<int>(permissionAlertTypeFor(notificationType(type)));
}

QVariantMap DialogRulesObject::permissionTexts(int type,
                                               const QVariant& userName,
                                               bool whiteboardAllowed) const {
  std::optional<std::string> name;
  if (userName.isValid() && !userName.isNull())
    name = userName.toString().toStdString();
  const auto texts = orvanta::permissionAlertTexts(alertType(type), name, whiteboardAllowed, text);
  QVariantMap result{{QStringLiteral("header"), QString::fromStdString(texts.header)},
                     {QStringLiteral("message"), QString::fromStdString(texts.message)},
                     {QStringLiteral("image"), QString::fromStdString(texts.image)},
                     {QStringLiteral("imageWidth"), texts.imageWidth}};
  if (texts.checkboxLabel)
    result.insert(QStringLiteral("checkboxLabel"), QString::fromStdString(*texts.checkboxLabel));
  return result;
}

QVariant DialogRulesObject::permissionAnswer(bool allowPressed, bool alwaysAllowChecked, int type) const {
  const auto answer = orvanta::permissionAnswer(allowPressed, alwaysAllowChecked, alertType(type));
  return QVariantMap{{QStringLiteral("allow"), answer.allow},
                     {QStringLiteral("alwaysAllow"), answer.alwaysAllow}};
}

bool DialogRulesObject::whiteboardAllowed() const {
  const auto services = DialogViewModels::services();
  auto controller = services ? services->controller() : nullptr;
  auto provider = controller ? controller->dataProvider() : nullptr;
  if (!provider)
    return false;
  const auto session = provider->getData<SessionModel>();
  return session && session->sessionConfig && session->sessionConfig->sessionFeatures.whiteboard;
}

}  // namespace orvanta
