#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "agent/service/tarsel_client_model.h"
#include "agent/service/tarsel_notification_controller.h"
#include "agent/ui/tarsel_ui_rules.h"
#include "client/framework/qt/view_model.h"

namespace tarsel {

class TheServices;

// The bridge between the agent's views and its two loops: the agent loop's model and the toast model,
// republished on the main thread, and the views' requests turned into user events of those loops. Every view
// makes its own instance; all follow the same models. Created, used and destroyed on the main thread.
class TarselViewModel final : public orvanta::ViewModelWithEvents<TarselClientUserEvent, TarselClientModel> {
  Q_OBJECT
  Q_PROPERTY(QString tarselState READ tarselState NOTIFY stateChanged)
  Q_PROPERTY(QString supportSessionState READ supportSessionState NOTIFY stateChanged)
  Q_PROPERTY(QString groupKeyState READ groupKeyState NOTIFY stateChanged)
  Q_PROPERTY(bool isHideUIDisabled READ isHideUIDisabled NOTIFY stateChanged)
  Q_PROPERTY(bool hideUI READ hideUI NOTIFY stateChanged)
  Q_PROPERTY(bool developmentMode READ developmentMode WRITE setDevelopmentMode NOTIFY developmentModeChanged)
  Q_PROPERTY(QStringList toasts READ toasts NOTIFY toastsChanged)
  Q_PROPERTY(QString sessionStatusText READ sessionStatusText NOTIFY stateChanged)
  Q_PROPERTY(QString sessionIcon READ sessionIcon NOTIFY stateChanged)
  Q_PROPERTY(QString agentStatusText READ agentStatusText NOTIFY stateChanged)
  Q_PROPERTY(bool agentBusy READ agentBusy NOTIFY stateChanged)
  Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY stateChanged)
  Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)

 public:
  // `registry` gives the loops and the storage; null only in view tests driven through `applyForTesting`.
  explicit TarselViewModel(std::shared_ptr<TheServices> registry, QObject* parent = nullptr);
  ~TarselViewModel() override;

  const TarselClientModel::TarselClientState& clientState() const { return model_.state; }
  SupportAppStatus supportAppState() const { return model_.supportAppState; }
  ClientStateCase stateCase() const { return caseOf(model_.state); }
  GroupKeyCase groupKeyCase() const { return caseOf(model_.groupKeyState); }

  QString tarselState() const;
  QString supportSessionState() const;
  QString groupKeyState() const;
  bool isHideUIDisabled() const { return isHideUIDisabled_; }
  // The loop model's `hideUI`.
  bool hideUI() const { return model_.hideUI; }
  bool developmentMode() const { return developmentMode_; }
  void setDevelopmentMode(bool on);
  QStringList toasts() const;
  QString sessionStatusText() const;
  QString sessionIcon() const;
  QString agentStatusText() const;
  bool agentBusy() const;
  bool showsRetry() const;
  QString versionLabel() const;

  // Sends the key, trimmed of blanks and line breaks, to the agent loop.
  Q_INVOKABLE void validateGroupKey(const QString& key);
  // Sends the stored key again (trimmed); nothing when none is stored.
  Q_INVOKABLE void revalidateStoredGroupKey();
  // A short self-dismissing toast.
  Q_INVOKABLE void showToast(const QString& message);
  // The toast that tells the agent's connection state (the status panel's information button).
  Q_INVOKABLE void showConnectionStatus();
  // The version label's click: switches development mode when the modifiers say so.
  Q_INVOKABLE void versionLabelClicked(bool shift, bool super, bool control);
  Q_INVOKABLE int storedGroupKeyLength() const;
  // 0 none, 1 native, 2 password.
  Q_INVOKABLE int authMode() const;

  // Applies values as the loops would (view tests without a registry).
  void applyForTesting(const TarselClientModel& model, std::vector<Toast> toasts);

 Q_SIGNALS:
  void stateChanged();
  void developmentModeChanged();
  void toastsChanged();

 protected:
  void update(const TarselClientModel& model) override;

 private:
  void applyToasts(std::vector<Toast> toasts);

  std::shared_ptr<TheServices> registry_;
  TarselClientModel model_;
  bool isHideUIDisabled_ = false;
  bool developmentMode_ = false;
  std::vector<Toast> toasts_;
  orvanta::CancellableSet toastSubscription_;
};

}  // namespace tarsel
