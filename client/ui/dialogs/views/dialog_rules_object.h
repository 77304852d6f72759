#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

namespace orvanta {

// The dialogs' rules as QML sees them (`DialogRules`): the views only draw what these return. Texts come
// through the installed translators (the translation tables in the program). Main thread.
class DialogRulesObject final : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(DialogRules)
  QML_SINGLETON

 public:
  // The notification types, as the loop numbers them.
  enum NotificationType {
    Information = 0,
    Error = 1,
    RequestRemoteControl = 2,
    RequestLaserPointer = 3,
    RequestPrivacyCurtain = 4
  };
  Q_ENUM(NotificationType)
  enum AlertType { Unknown = 0, LaserPointer = 1, RemoteControl = 2, PrivacyCurtain = 3 };
  Q_ENUM(AlertType)
  enum CertButton { Cancel = 0, Continue = 1 };
  Q_ENUM(CertButton)

  static DialogRulesObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);
  explicit DialogRulesObject(QObject* parent);

  // The session-code prompt's hint line and the field's shake.
  Q_INVOKABLE bool showsWrongLengthHint(const QString& code) const;
  Q_INVOKABLE double shakeOffset(double value) const;
  Q_INVOKABLE QString infoIconName(int notificationType) const;
  Q_INVOKABLE double lowerPanelHeight(double dialogHeight, bool withDeleteCheckbox) const;
  // { ok, user, password }
  Q_INVOKABLE QVariant proxyAnswer(bool save, const QString& user, const QString& password) const;
  // { background, label, border }: palette role names.
  Q_INVOKABLE QVariantMap certButtonRoles(int button, bool certificateAccepted) const;
  // true / false, or undefined when the press gives no answer.
  Q_INVOKABLE QVariant certAnswer(int button, bool certificateAccepted) const;
  Q_INVOKABLE int alertTypeFor(int notificationType) const;
  // { header, message, image, imageWidth, checkboxLabel (absent: no box) }; `userName` undefined: none.
  Q_INVOKABLE QVariantMap permissionTexts(int alertType,
                                          const QVariant& userName,
                                          bool whiteboardAllowed) const;
  // { allow, alwaysAllow }
  Q_INVOKABLE QVariant permissionAnswer(bool allowPressed, bool alwaysAllowChecked, int alertType) const;
  // The session's whiteboard switch, read afresh from the session model (off without a configuration).
  Q_INVOKABLE bool whiteboardAllowed() const;
};

}  // namespace orvanta
