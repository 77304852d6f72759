#include "client/ui/dialogs/views/about_view_model.h"

#include <QCoreApplication>

#include <utility>

#include "client/framework/system/build_info.h"
#include "client/framework/system/tarsel_utils.h"
#include "client/ui/dialogs/about_rules.h"
#include "client/update/app_updater.h"
#include "client/update/updater_object.h"

namespace orvanta {

namespace {

std::string aboutText(const Localize& localize, std::string_view key) {
  if (localize)
    return localize(key);
  return qtTrId(std::string(key).c_str()).toStdString();
}

}  // namespace

AboutViewModel::Options AboutViewModel::programOptions() {
  Options options;
  const QString name = QCoreApplication::applicationName();
  if (!name.isEmpty())
    options.productName = name.toStdString();
  options.version = BuildInfo::main().releaseVersionNumber();
  options.build = BuildInfo::main().buildVersionNumber();
  options.usedInTarsel = TarselUtils::isUsedInTarsel();
  options.updaterObject = [] { return AppUpdater::shared().updaterObject(); };
  options.checkForUpdates = [] { AppUpdater::shared().checkForUpdates(); };
  return options;
}

AboutViewModel::AboutViewModel(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

QString AboutViewModel::productName() const {
  return QString::fromStdString(aboutProductName(options_.productName));
}

QString AboutViewModel::versionText() const {
  return QString::fromStdString(aboutVersionText(options_.version, options_.build));
}

QString AboutViewModel::versionAccessibilityLabel() const {
  return QString::fromStdString(aboutVersionAccessibilityLabel(
      options_.version, options_.build,
      [this](std::string_view key) { return aboutText(options_.localize, key); }));
}

bool AboutViewModel::automaticChecks() const {
  auto updater = options_.updaterObject ? options_.updaterObject() : nullptr;
  return updater && updater->automaticallyChecksForUpdates();
}

void AboutViewModel::setAutomaticChecks(bool on) {
  if (auto updater = options_.updaterObject ? options_.updaterObject() : nullptr)
    updater->setAutomaticallyChecksForUpdates(on);
  const BrieflogEvent event(BrieflogEvent::Kind::changedUpdateSettings);
  if (options_.logBrief)
    options_.logBrief(kLogComponent, event);
  else
    logBrief(kLogComponent, event);
}

void AboutViewModel::checkForUpdates() {
  if (options_.checkForUpdates)
    options_.checkForUpdates();
}

}  // namespace orvanta
