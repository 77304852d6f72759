#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "client/framework/models/session_model.h"
#include "client/framework/qt/view_model.h"
#include "client/media/events/streaming_events.h"
#include "client/media/events/streaming_model.h"

namespace orvanta {

// What the display selector (`ScreenSelectionView`) shows and sends, for QML: the displays of the streaming
// loop with a picture of each, the shared one, whether the screen may be recorded, whether the user may
// choose, and the choice back to the loop. The pictures are taken again whenever the display list changes.
// `ScreenSelectionModel {}` follows the view models' registry (view_model_registry.h). Main thread.
class ScreenSelectionModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasRecordingPermissions READ hasRecordingPermissions NOTIFY streamingChanged)
  Q_PROPERTY(bool userCanSelectScreen READ userCanSelectScreen NOTIFY sessionChanged)
  Q_PROPERTY(QString viewersString READ viewersString NOTIFY sessionChanged)
  Q_PROPERTY(int attendeeCount READ attendeeCount NOTIFY sessionChanged)
  Q_PROPERTY(double selectedDisplay READ selectedDisplay NOTIFY selectedDisplayChanged)
  Q_PROPERTY(int displayCount READ displayCount NOTIFY displaysChanged)
  Q_PROPERTY(bool screensLoaded READ screensLoaded NOTIFY screenshotsChanged)
  // Grows with every new set of pictures.
  Q_PROPERTY(int revision READ revision NOTIFY screenshotsChanged)

 public:
  // One display's picture: its image address ("data:image/png;...") and the monitor's name.
  struct Picture {
    QString source;
    QString name;
  };
  // Takes one picture per display and hands back display number -> picture from any thread; displays it
  // cannot picture are left out.
  using ScreenshotTaker = std::function<void(std::vector<StreamingDisplay> displays,
                                             std::function<void(std::map<uint32_t, Picture>)> completion)>;

  explicit ScreenSelectionModel(QObject* parent = nullptr);
  ScreenSelectionModel(std::shared_ptr<Services> services, ScreenshotTaker screenshots, QObject* parent);
  ~ScreenSelectionModel() override;

  bool hasRecordingPermissions() const;
  bool userCanSelectScreen() const;
  QString viewersString() const;
  int attendeeCount() const;
  double selectedDisplay() const { return selectedDisplay_; }
  int displayCount() const { return static_cast<int>(displays_.size()); }
  bool screensLoaded() const { return screensLoaded_; }
  int revision() const { return revision_; }

  // The tiles for a pane of `width` x `height`: [{id, name, x, y, width, height, thumbnail}], x and y already
  // centred; only displays with a picture get one.
  Q_INVOKABLE QVariantList tiles(double width, double height) const;
  // A tap or Space on a tile: sends the choice unless the display is already chosen or the user may not
  // choose. True when it was sent.
  Q_INVOKABLE bool selectScreen(double displayNumber);

  // The real picture taker: the displays' monitors on the X screen, through the screenshot helper.
  static ScreenshotTaker defaultScreenshotTaker();

 Q_SIGNALS:
  void streamingChanged();
  void sessionChanged();
  void selectedDisplayChanged();
  void displaysChanged();
  void screenshotsChanged();

 private:
  void update(const StreamingModel& model);
  void loadScreenshots();

  ScreenshotTaker screenshots_;
  std::unique_ptr<ViewModelWithEvents<StreamingUserEvent, StreamingModel>> streaming_;
  std::unique_ptr<ViewModel<SessionModel>> session_;
  std::vector<StreamingDisplay> displays_;
  bool displaysSeen_ = false;
  uint32_t selectedDisplay_ = 0;
  uint32_t currentDisplay_ = 0;
  std::map<uint32_t, Picture> pictures_;
  bool screensLoaded_ = false;
  int revision_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvanta
