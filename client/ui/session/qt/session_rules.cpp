#include "client/ui/session/qt/session_rules.h"

#include <string>

#include "client/ui/session/client_screens.h"
#include "client/ui/session/countdown_rules.h"
#include "client/ui/session/session_control_rules.h"
#include "client/ui/session/session_ended_rules.h"

namespace orvanta {

namespace {

QString text(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QString translated(std::string_view key) {
  if (key.empty())
    return {};
  return qtTrId(std::string(key).c_str());
}

}  // namespace

QVariantMap SessionRules::screenTraits(const QString& screen) const {
  for (auto kind : {ClientScreenKind::disconnected, ClientScreenKind::sessionEnded, ClientScreenKind::offline,
                    ClientScreenKind::initial, ClientScreenKind::prompt, ClientScreenKind::progress,
                    ClientScreenKind::consent, ClientScreenKind::defaultView, ClientScreenKind::session}) {
    if (screen == text(screenName(kind))) {
      const auto traits = orvanta::screenTraits(kind);
      return {{"resizable", traits.resizable}, {"showsTitle", traits.showsTitle}};
    }
  }
  return {{"resizable", false}, {"showsTitle", false}};
}

double SessionRules::titleBarHeight(bool hasWindow, double frameHeight, double contentHeight) const {
  return orvanta::titleBarHeight(hasWindow, frameHeight, contentHeight);
}

bool SessionRules::showsCountdownMessage(int secondsLeft) const {
  return orvanta::showsCountdownMessage(secondsLeft < 0 ? std::nullopt : std::optional<int>(secondsLeft));
}

QString SessionRules::countdownMessage(int secondsLeft) const {
  return QString::fromStdString(
      orvanta::countdownMessage(qtTrId("AutoCloseMessage").toStdString(), secondsLeft));
}

bool SessionRules::announcesCountdown(int secondsLeft) const {
  return orvanta::announcesCountdown(secondsLeft);
}

double SessionRules::countdownFraction(double fineLeft, double total) const {
  const auto fraction =
      orvanta::countdownFraction(fineLeft < 0 ? std::nullopt : std::optional<double>(fineLeft),
                                 total < 0 ? std::nullopt : std::optional<double>(total));
  return fraction.value_or(-1.0);
}

QVariantMap SessionRules::sessionEndedLayout(bool hasRecording,
                                             bool hasReceivedFiles,
                                             bool autoClosing) const {
  const auto layout = orvanta::sessionEndedLayout(hasRecording, hasReceivedFiles, autoClosing);
  const QString prompt = translated(layout.promptKey);
  const QString intro =
      QString::fromStdString(sessionEndedIntro(qtTrId("SessionEnded").toStdString(), prompt.toStdString()));
  return {{"hasSections", layout.hasSections},
          {"hasBothSections", layout.hasBothSections},
          {"promptKey", text(layout.promptKey)},
          {"prompt", prompt},
          {"button", translated(layout.buttonKey)},
          {"titleAndCountdownInOneRow", layout.titleAndCountdownInOneRow},
          {"dividerUnderCountdown", layout.dividerUnderCountdown},
          {"sectionHeaders", layout.sectionHeaders},
          {"intro", intro}};
}

double SessionRules::contentWidth(double offeredWidth) const {
  return sessionEndedContentWidth(offeredWidth);
}

double SessionRules::sectionWidth(double offeredWidth) const {
  return sessionEndedSectionWidth(offeredWidth);
}

QVariantMap SessionRules::radioButtonRoles(bool isSelected, bool isDestructive) const {
  const auto roles = orvanta::radioButtonRoles(isSelected, isDestructive);
  return {{"label", text(roles.label)}, {"ring", text(roles.ring)}, {"dot", text(roles.dot)}};
}

QVariantMap SessionRules::agentIndicator(int viewersCount) const {
  const auto indicator = orvanta::agentIndicator(viewersCount);
  const QString agents =
      QString::fromStdString(agentIndicatorText(translated(indicator.textKey).toStdString(), viewersCount));
  return {{"iconRole", text(indicator.iconRole)},
          {"text", agents},
          {"badgeText", QString::fromStdString(indicator.badgeText.value_or(""))}};
}

QVariantMap SessionRules::navigationTexts(const QString& itemType) const {
  NavigationItemType type = NavigationItemType::home;
  if (itemType == "fileTransfer")
    type = NavigationItemType::fileTransfer;
  else if (itemType == "displaySelector")
    type = NavigationItemType::displaySelector;
  const auto texts = navigationItemTexts(type);
  return {{"title", translated(texts.titleKey)}, {"hint", translated(texts.hintKey)}};
}

QString SessionRules::navigationTarget(const QString& notificationName) const {
  const auto target = navigationTargetOf(notificationName.toStdString());
  if (!target)
    return {};
  switch (*target) {
    case NavigationItemType::home:
      return "home";
    case NavigationItemType::fileTransfer:
      return "fileTransfer";
    case NavigationItemType::displaySelector:
      return "displaySelector";
  }
  return {};
}

bool SessionRules::onlyFileTransfer(const QString& windowViewMode) const {
  const auto mode = windowViewMode == "onlyFileTrasfer" ? SessionWindowViewMode::onlyFileTrasfer
                                                        : SessionWindowViewMode::defaultViewMode;
  return sessionMainArea(mode) == SessionMainArea::fileTransferOnly;
}

}  // namespace orvanta
