#include "client/ui/shell/qt/shell_commands_model.h"

#include <QVariantMap>

#include <string>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

std::string translated(std::string_view key) {
  return qtTrId(std::string(key).c_str()).toStdString();
}

}  // namespace

ShellCommandsModel::ShellCommandsModel(QObject* parent) : QObject(parent) {
  rebuild();
}

void ShellCommandsModel::setUsedInTarsel(bool usedInTarsel) {
  if (usedInTarsel_ == usedInTarsel)
    return;
  usedInTarsel_ = usedInTarsel;
  rebuild();
  Q_EMIT commandsChanged();
}

void ShellCommandsModel::rebuild() {
  // Both shapes offer the same commands.
  commands_ = shellCommands(AppShape::windowed, usedInTarsel_, translated);
}

QVariantList ShellCommandsModel::commands() const {
  QVariantList result;
  for (const auto& command : commands_) {
    result.append(QVariantMap{
        {"id", QString::fromStdString(command.id)},
        {"label", QString::fromStdString(command.label)},
        {"shortcut", QString::fromStdString(command.shortcut)},
    });
  }
  return result;
}

bool ShellCommandsModel::trigger(const QString& id) {
  for (const auto& command : commands_) {
    if (QString::fromStdString(command.id) != id)
      continue;
    Q_EMIT triggered(id);
    const std::function<void()>* handler = nullptr;
    switch (command.kind) {
      case ShellCommandKind::about:
        handler = &handlers_.about;
        break;
      case ShellCommandKind::checkForUpdates:
        handler = &handlers_.checkForUpdates;
        break;
      case ShellCommandKind::quit:
        handler = &handlers_.quit;
        break;
    }
    if (*handler)
      (*handler)();
    else
      Logging::shared().logger().error("Shell", "Command without a handler: " + command.id);
    return true;
  }
  return false;
}

}  // namespace orvanta
