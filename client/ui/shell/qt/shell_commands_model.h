#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

#include "client/ui/shell/shell_commands.h"

namespace orvanta {

// The application menu's commands for the views: each as {id, label, shortcut}, labelled through the
// application's translator; choosing one announces it and runs the handler the composition root gave for
// its kind. Main thread.
class ShellCommandsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList commands READ commands NOTIFY commandsChanged)
  Q_PROPERTY(bool usedInTarsel READ usedInTarsel WRITE setUsedInTarsel NOTIFY commandsChanged)

 public:
  struct Handlers {
    std::function<void()> about;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
  };

  explicit ShellCommandsModel(QObject* parent = nullptr);

  void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  bool usedInTarsel() const { return usedInTarsel_; }
  void setUsedInTarsel(bool usedInTarsel);

  QVariantList commands() const;
  const std::vector<ShellCommand>& list() const { return commands_; }
  // Runs the command with that id; false when the shape has none by that id.
  Q_INVOKABLE bool trigger(const QString& id);

 Q_SIGNALS:
  void commandsChanged();
  void triggered(const QString& id);

 private:
  void rebuild();

  bool usedInTarsel_ = false;
  std::vector<ShellCommand> commands_;
  Handlers handlers_;
};

}  // namespace orvanta
