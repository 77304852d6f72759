#include "client/ui/foundation/qt/qt_window_title_updater.h"

#include "client/ui/foundation/qt/ov_theme.h"

namespace orvanta {

namespace {

std::optional<std::string> nameOf(const OVTheme& theme) {
  const QString name = theme.appName();
  return name.isNull() ? std::nullopt : std::optional<std::string>(name.toStdString());
}

}  // namespace

QtWindowTitleUpdater::QtWindowTitleUpdater(WindowSystem& windows, OVTheme& theme, QObject* parent)
    : QObject(parent), rule_(windows) {
  rule_.onAppear(nameOf(theme));
  connect(&theme, &OVTheme::appNameChanged, this, [this, &theme] { rule_.onAppNameChange(nameOf(theme)); });
}

}  // namespace orvanta
