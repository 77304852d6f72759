#pragma once

#include <functional>
#include <memory>

#include "client/framework/qt/view_model.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"

class QTimer;

namespace orvanta {

// What the status bar and the permission alert show of remote control: whether it is on, and whether the
// client may inject input. Main thread.
class RemoteControlViewModel final : public ViewModelWithEvents<RemoteControlUserEvent, RemoteControlModel> {
  Q_OBJECT
  Q_PROPERTY(bool isRemoteControlOn READ isRemoteControlOn NOTIFY remoteControlOnChanged)
  Q_PROPERTY(bool isAccessibilityOn READ isAccessibilityOn NOTIFY accessibilityOnChanged)

 public:
  static constexpr int kPollingIntervalMilliseconds = 2000;

  // `inputTrusted` says whether input may be injected; X11 lets every client of the server do so, so it is
  // true when not given. With `startPolling` it is asked every 2.0 s while the view model lives.
  RemoteControlViewModel(std::shared_ptr<Services> services,
                         bool startPolling,
                         std::function<bool()> inputTrusted = {},
                         QObject* parent = nullptr);
  ~RemoteControlViewModel() override;

  bool isRemoteControlOn() const { return isRemoteControlOn_; }
  bool isAccessibilityOn() const { return isAccessibilityOn_; }

  Q_INVOKABLE void openAccessibilitySettings();
  Q_INVOKABLE void refreshAccessibilityStatus();
  // Asks at once and then every 2.0 s; a second call changes nothing.
  void startPolling();
  bool isPolling() const;

 Q_SIGNALS:
  void remoteControlOnChanged();
  void accessibilityOnChanged();

 protected:
  void update(const RemoteControlModel& model) override;

 private:
  std::function<bool()> inputTrusted_;
  bool isRemoteControlOn_ = false;
  bool isAccessibilityOn_ = false;
  // A child of the view model: polling ends when the view model goes.
  QTimer* timer_ = nullptr;
};

}  // namespace orvanta
