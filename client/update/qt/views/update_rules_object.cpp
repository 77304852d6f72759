#include "client/update/qt/views/update_rules_object.h"

#include <QDesktopServices>
#include <QUrl>

#include <string>

#include "client/update/removal_dialog_rules.h"
#include "client/update/update_view_rules.h"

namespace orvanta {

namespace {

static_assert(static_cast<int>(AppUpdaterState::updateAvailable) == UpdateRulesObject::UpdateAvailable);
static_assert(static_cast<int>(AppUpdaterState::downloading) == UpdateRulesObject::Downloading);
static_assert(static_cast<int>(AppUpdaterState::extracting) == UpdateRulesObject::Extracting);
static_assert(static_cast<int>(AppUpdaterState::readyToInstall) == UpdateRulesObject::ReadyToInstall);
static_assert(static_cast<int>(AppUpdaterState::error) == UpdateRulesObject::Error);
static_assert(static_cast<int>(AppUpdaterState::updateNotFound) == UpdateRulesObject::UpdateNotFound);

QString text(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

UpdateRulesObject::UpdateRulesObject(QObject* parent) : QObject(parent) {}

UpdateRulesObject* UpdateRulesObject::create(QQmlEngine*, QJSEngine*) {
  return new UpdateRulesObject;
}

QVariantMap UpdateRulesObject::layout(int state) const {
  if (state < UpdateAvailable || state > UpdateNotFound)
    state = Error;
  const auto layout = updateViewLayout(static_cast<AppUpdaterState>(state));
  QVariantList buttons;
  for (const auto& button : layout.buttons) {
    buttons.append(QVariantMap{
        {"role", text(updateButtonRoleName(button.role))},
        {"key", text(button.key)},
        {"labelWidth", button.labelWidth},
        {"style", button.style == UpdateButtonStyle::highlighted ? Highlighted : Gray},
        {"spaceAfter", button.spaceAfter},
    });
  }
  using M = UpdateViewMetrics;
  return {
      {"minWidth", layout.minWidth},
      {"minHeight", layout.minHeight},
      {"background", text(layout.background)},
      {"headerSpacer", layout.headerSpacer},
      {"buttonRow", layout.buttonRow},
      {"buttons", buttons},
      {"buttonHeight", M::kButtonHeight},
      {"buttonCornerRadius", M::kButtonCornerRadius},
      {"highContrastBorderWidth", M::kHighContrastBorderWidth},
      {"buttonSpacing", M::kButtonSpacing},
      {"titleFontSize", M::kTitleFontSize},
      {"titleSpaceAbove", M::kTitleSpaceAbove},
      {"titleSpaceBelow", M::kTitleSpaceBelow},
      {"cornerRadius", M::kCornerRadius},
      {"borderWidth", M::kBorderWidth},
      {"borderInset", M::kBorderInset},
  };
}

QVariantMap UpdateRulesObject::removalLayout() const {
  QVariantList buttons;
  for (const auto& button : removalDialogButtons()) {
    buttons.append(QVariantMap{
        {"remove", button.remove},
        {"key", text(button.key)},
        {"hintKey", text(button.hintKey)},
        {"shortcut", text(button.shortcut)},
        {"textRole", text(button.textRole)},
        {"backgroundRole", text(button.backgroundRole)},
        {"borderRole", text(button.borderRole)},
    });
  }
  using M = RemovalDialogMetrics;
  return {
      {"buttons", buttons},
      {"minWidth", M::kMinWidth},
      {"idealWidth", M::kIdealWidth},
      {"minHeight", M::kMinHeight},
      {"maxHeight", M::kMaxHeight},
      {"cornerRadius", M::kCornerRadius},
      {"borderWidth", M::kBorderWidth},
      {"borderInset", M::kBorderInset},
      {"iconSize", M::kIconSize},
      {"iconSpaceAbove", M::kIconSpaceAbove},
      {"listSpacing", M::kListSpacing},
      {"listSpaceBelow", M::kListSpaceBelow},
      {"sideMargin", M::kSideMargin},
      {"revealIconSize", M::kRevealIconSize},
      {"buttonSpacing", M::kButtonSpacing},
      {"buttonAreaSideMargin", M::kButtonAreaSideMargin},
      {"buttonAreaVerticalMargin", M::kButtonAreaVerticalMargin},
      {"buttonLabelWidth", M::kButtonLabelWidth},
      {"buttonFontSize", M::kButtonFontSize},
      {"buttonHorizontalPadding", M::kButtonHorizontalPadding},
      {"buttonVerticalPadding", M::kButtonVerticalPadding},
      {"buttonCornerRadius", M::kButtonCornerRadius},
  };
}

double UpdateRulesObject::removalMaxHeight(double visibleScreenHeight) const {
  return removalDialogMaxHeight(visibleScreenHeight > 0 ? std::optional<double>(visibleScreenHeight)
                                                        : std::nullopt);
}

QString UpdateRulesObject::removalRowText(int index, const QString& path) const {
  return QString::fromStdString(
      orvanta::removalRowText(index < 0 ? 0 : static_cast<std::size_t>(index), path.toStdString()));
}

QString UpdateRulesObject::revealFolder(const QString& path) const {
  const auto folder = removalRevealFolder(path.toStdString());
  return folder ? QString::fromStdString(*folder) : QString();
}

void UpdateRulesObject::openFolder(const QString& folder) const {
  if (folder.isEmpty())
    return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace orvanta
