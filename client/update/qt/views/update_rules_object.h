#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

namespace orvanta {

// The update window's and the removal dialog's rules for QML (singleton `UpdateRules` of Orvanta.Update):
// layouts by state, measures, row texts and the folder a reveal button opens. The views only draw them.
class UpdateRulesObject final : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(UpdateRules)
  QML_SINGLETON

 public:
  // The order of AppUpdaterState.
  enum State { UpdateAvailable = 0, Downloading, Extracting, ReadyToInstall, Error, UpdateNotFound };
  Q_ENUM(State)
  enum ButtonStyle { Gray = 0, Highlighted = 1 };
  Q_ENUM(ButtonStyle)

  explicit UpdateRulesObject(QObject* parent = nullptr);

  static UpdateRulesObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // {minWidth, minHeight, background ("window"/"brand"), headerSpacer, buttonRow, buttons: [{role, key,
  // labelWidth, style, spaceAfter}], and the measures of the view and its buttons}.
  Q_INVOKABLE QVariantMap layout(int state) const;

  // The removal dialog's measures and buttons ([{remove, key, hintKey, shortcut, textRole, backgroundRole,
  // borderRole}]).
  Q_INVOKABLE QVariantMap removalLayout() const;
  Q_INVOKABLE double removalMaxHeight(double visibleScreenHeight) const;
  Q_INVOKABLE QString removalRowText(int index, const QString& path) const;
  // The folder that holds the copy at `path`; empty when the path names none.
  Q_INVOKABLE QString revealFolder(const QString& path) const;
  // Opens a local folder through the desktop's opener; the answer is ignored. Nothing for an empty one.
  Q_INVOKABLE void openFolder(const QString& folder) const;
};

}  // namespace orvanta
