#include "client/ui/screen_selection/qt/screen_selection_model.h"

#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "client/framework/screens/screenshots.h"
#include "client/ui/screen_selection/screen_selection_rules.h"
#include "platform/x11/display_list.h"

namespace orvanta {
namespace {

// Two display lists are the same list when they hold the same displays (by number and frame) in order.
bool sameDisplays(const std::vector<StreamingDisplay>& a, const std::vector<StreamingDisplay>& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].id != b[i].id || !(a[i].frame == b[i].frame))
      return false;
  }
  return true;
}

}  // namespace

ScreenSelectionModel::ScreenSelectionModel(QObject* parent)
    : ScreenSelectionModel(view_model_registry::current(), defaultScreenshotTaker(), parent) {}

ScreenSelectionModel::ScreenSelectionModel(std::shared_ptr<Services> services,
                                           ScreenshotTaker screenshots,
                                           QObject* parent)
    : QObject(parent), screenshots_(std::move(screenshots)) {
  streaming_ = std::make_unique<ViewModelWithEvents<StreamingUserEvent, StreamingModel>>(services);
  session_ = std::make_unique<ViewModel<SessionModel>>(services);
  connect(streaming_.get(), &ViewModelBase::dataModelChanged, this,
          [this] { update(streaming_->dataModel()); });
  connect(session_.get(), &ViewModelBase::dataModelChanged, this, &ScreenSelectionModel::sessionChanged);
}

ScreenSelectionModel::~ScreenSelectionModel() = default;

bool ScreenSelectionModel::hasRecordingPermissions() const {
  return streaming_->dataModel().hasRecordingPermissions;
}

bool ScreenSelectionModel::userCanSelectScreen() const {
  return orvanta::userCanSelectScreen(session_->dataModel());
}

QString ScreenSelectionModel::viewersString() const {
  return QString::fromStdString(orvanta::viewersString(session_->dataModel()));
}

int ScreenSelectionModel::attendeeCount() const {
  const auto session = session_->dataModel();
  return static_cast<int>(session.configuration.attendeeList.size());
}

void ScreenSelectionModel::update(const StreamingModel& model) {
  Q_EMIT streamingChanged();
  currentDisplay_ = model.currentDisplayID;
  // The first model counts as a change when it has displays; an unchanged list takes no new pictures.
  const bool changed =
      !sameDisplays(displays_, model.displays) || (!displaysSeen_ && !model.displays.empty());
  displays_ = model.displays;
  if (!model.displays.empty())
    displaysSeen_ = true;
  if (changed) {
    Q_EMIT displaysChanged();
    loadScreenshots();
  }
  if (selectedDisplay_ != model.currentDisplayID) {
    selectedDisplay_ = model.currentDisplayID;
    Q_EMIT selectedDisplayChanged();
  }
}

void ScreenSelectionModel::loadScreenshots() {
  if (!screenshots_)
    return;
  screenshots_(displays_, [alive = std::weak_ptr<bool>(alive_), this](std::map<uint32_t, Picture> pictures) {
    QtMainQueue::shared().post([alive, this, pictures = std::move(pictures)]() mutable {
      if (!alive.lock())
        return;
      pictures_ = std::move(pictures);
      screensLoaded_ = true;
      ++revision_;
      Q_EMIT screenshotsChanged();
    });
  });
}

QVariantList ScreenSelectionModel::tiles(double width, double height) const {
  QVariantList list;
  if (!screensLoaded_)
    return list;
  const auto bounds = displaysBoundingFrame(displays_, currentDisplay_);
  const double scale = thumbnailScale(width, height, bounds, displays_.size());
  const auto offsets = thumbnailOffsets(width, height, bounds, scale);
  for (const auto& display : displays_) {
    const auto picture = pictures_.find(display.id);
    if (picture == pictures_.end())
      continue;
    const auto rect = thumbnailTileRect(display.frame, bounds, scale);
    list.append(QVariantMap{
        {"id", static_cast<double>(display.id)},
        {"name", picture->second.name},
        {"x", rect.x + offsets.horizontal},
        {"y", rect.y + offsets.vertical},
        {"width", rect.width},
        {"height", rect.height},
        {"thumbnail", picture->second.source},
    });
  }
  return list;
}

bool ScreenSelectionModel::selectScreen(double displayNumber) {
  const auto id = static_cast<uint32_t>(displayNumber);
  if (!tileSelectionSends(id == selectedDisplay_, userCanSelectScreen()))
    return false;
  streaming_->send(StreamingUserEvent{StreamingUserEvent::ScreenSelected{id}});
  return true;
}

ScreenSelectionModel::ScreenshotTaker ScreenSelectionModel::defaultScreenshotTaker() {
  return [](std::vector<StreamingDisplay> displays,
            std::function<void(std::map<uint32_t, Picture>)> completion) {
    const auto platform = OVScreenPlatform::current();
    std::vector<platform::DisplayInfo> monitors = platform && platform->displays
                                                      ? platform->displays->displays()
                                                      : std::vector<platform::DisplayInfo>{};
    std::vector<platform::DisplayInfo> screens;
    for (const auto& display : displays) {
      for (const auto& monitor : monitors) {
        if (OVUtil::displayNumber(monitor) == display.id) {
          screens.push_back(monitor);
          break;
        }
      }
    }
    std::map<uint32_t, QString> names;
    for (const auto& screen : screens)
      names[OVUtil::displayNumber(screen)] = QString::fromStdString(screen.name);
    OVUtil::takeScreenshotsOfAllScreens(
        screens, [completion = std::move(completion), names](ThumbnailMap thumbnails) {
          std::map<uint32_t, Picture> pictures;
          for (const auto& [id, image] : thumbnails) {
            const auto name = names.find(id);
            if (auto png = OVUtil::pngBase64(image))
              pictures[id] = Picture{QStringLiteral("data:image/png;base64,") + QString::fromStdString(*png),
                                     name != names.end() ? name->second : QString::number(id)};
          }
          completion(std::move(pictures));
        });
  };
}

}  // namespace orvanta
