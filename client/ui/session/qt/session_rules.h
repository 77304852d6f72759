#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace orvanta {

// The session views' rules for QML: texts (translated here), visibility, layout and geometry, each a thin
// call of the Qt-free rules beside this module. Stateless; any engine may share it.
class SessionRules final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // {resizable, showsTitle} of a screen named as ClientScreenModel.screen.
  Q_INVOKABLE QVariantMap screenTraits(const QString& screen) const;
  Q_INVOKABLE double titleBarHeight(bool hasWindow, double frameHeight, double contentHeight) const;

  // -1 stands for "no value" in the countdown's numbers.
  Q_INVOKABLE bool showsCountdownMessage(int secondsLeft) const;
  Q_INVOKABLE QString countdownMessage(int secondsLeft) const;
  Q_INVOKABLE bool announcesCountdown(int secondsLeft) const;
  Q_INVOKABLE double countdownFraction(double fineLeft, double total) const;

  // {hasSections, hasBothSections, promptKey, prompt, button, titleAndCountdownInOneRow,
  //  dividerUnderCountdown, sectionHeaders, intro}
  Q_INVOKABLE QVariantMap sessionEndedLayout(bool hasRecording,
                                             bool hasReceivedFiles,
                                             bool autoClosing) const;
  Q_INVOKABLE double contentWidth(double offeredWidth) const;
  Q_INVOKABLE double sectionWidth(double offeredWidth) const;

  // {label, ring, dot}: palette role names.
  Q_INVOKABLE QVariantMap radioButtonRoles(bool isSelected, bool isDestructive) const;
  // {iconRole, text, badgeText ("" for none)}
  Q_INVOKABLE QVariantMap agentIndicator(int viewersCount) const;

  // "home", "fileTransfer", "displaySelector": {title, hint}.
  Q_INVOKABLE QVariantMap navigationTexts(const QString& itemType) const;
  // The entry a notification selects, or "".
  Q_INVOKABLE QString navigationTarget(const QString& notificationName) const;
  Q_INVOKABLE bool onlyFileTransfer(const QString& windowViewMode) const;
};

}  // namespace orvanta
