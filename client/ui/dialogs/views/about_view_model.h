#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/framework/models/brieflog_event.h"
#include "client/ui/dialogs/consent_rules.h"

namespace orvanta {

class UpdaterObject;

// The About box's product lines and its operations on the automatic update checks. The setting lives in the
// update engine; the box keeps only what its check box shows. Main thread.
class AboutViewModel final : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString productName READ productName CONSTANT)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)
  Q_PROPERTY(QString versionAccessibilityLabel READ versionAccessibilityLabel CONSTANT)
  // The copy installed with the agent shows the product lines only.
  Q_PROPERTY(bool usedInTarsel READ usedInTarsel CONSTANT)

 public:
  static constexpr const char* kLogComponent = "AboutViewModel";

  struct Options {
    std::optional<std::string> productName;
    std::optional<std::string> version;
    std::optional<std::string> build;
    bool usedInTarsel = false;
    // The updater object, or a fallback for one use when there is none (which logs the recovery).
    std::function<std::shared_ptr<UpdaterObject>()> updaterObject;
    // A check asked for by the user (brings the update window forward while an update runs).
    std::function<void()> checkForUpdates;
    // Writes a brief-log line under a component; empty: the shared logger's.
    std::function<void(std::string_view component, const BrieflogEvent& event)> logBrief{};
    Localize localize{};
  };

  // The program's: the build's version, the client configuration, the shared update driver.
  static Options programOptions();

  explicit AboutViewModel(Options options, QObject* parent = nullptr);

  QString productName() const;
  QString versionText() const;
  QString versionAccessibilityLabel() const;
  bool usedInTarsel() const { return options_.usedInTarsel; }

  Q_INVOKABLE bool automaticChecks() const;
  // Writes the setting and logs the brief-log line of changed update settings.
  Q_INVOKABLE void setAutomaticChecks(bool on);
  Q_INVOKABLE void checkForUpdates();

 private:
  Options options_;
};

}  // namespace orvanta
