#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>

#include <memory>
#include <vector>

#include "client/framework/qt/view_model.h"
#include "client/media/events/streaming_events.h"
#include "client/media/events/streaming_model.h"
#include "client/ui/statusbar/qt/screen_border_frame_manager.h"

namespace orvanta {

// The streaming loop for the status bar and the navigation: whether the screen may be recorded, the displays
// and the shared one. Each instance owns a border frame around the shared display, shown on every model while
// the stream is active and sharing is possible. Main thread.
class StreamingViewModel : public ViewModelWithEvents<StreamingUserEvent, StreamingModel> {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasRecordingPermissions READ hasRecordingPermissions NOTIFY dataModelChanged)
  Q_PROPERTY(int displayCount READ displayCount NOTIFY displaysChanged)
  Q_PROPERTY(quint32 selectedDisplay READ selectedDisplay NOTIFY displaysChanged)
  // The name of the shared display as the status text says it.
  Q_PROPERTY(QString currentDisplayName READ currentDisplayName NOTIFY dataModelChanged)

 public:
  // On the view models' registry (view_model_registry.h), as the views make it.
  explicit StreamingViewModel(QObject* parent = nullptr);
  explicit StreamingViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  bool hasRecordingPermissions() const { return dataModel().hasRecordingPermissions; }
  const std::vector<StreamingDisplay>& displays() const { return displays_; }
  int displayCount() const { return static_cast<int>(displays_.size()); }
  quint32 selectedDisplay() const { return selectedDisplay_; }
  QString currentDisplayName() const;
  // The displays as published: the current list on subscription, then each update's.
  Publisher<std::vector<StreamingDisplay>> displaysPublisher() const { return displaysValue_.publisher(); }

  ScreenBorderFrameManager& screenBorderManager() { return screenBorderManager_; }

  // Asks the application loop to look for other copies of the client that keep the screen-recording
  // permission from being granted (and to open the settings when there are none).
  Q_INVOKABLE void detectOtherAppCopies();

 Q_SIGNALS:
  void displaysChanged();

 protected:
  void update(const StreamingModel& model) override;

 private:
  ScreenBorderFrameManager screenBorderManager_;
  std::vector<StreamingDisplay> displays_;
  quint32 selectedDisplay_ = 0;
  Published<std::vector<StreamingDisplay>> displaysValue_{std::vector<StreamingDisplay>{}};
};

}  // namespace orvanta
