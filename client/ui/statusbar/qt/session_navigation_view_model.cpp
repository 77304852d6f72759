#include "client/ui/statusbar/qt/session_navigation_view_model.h"

#include <QTimer>
#include <QUuid>

#include "client/collaboration/events/chat_model.h"
#include "client/filetransfer/qt/file_transfer_view_model.h"
#include "client/framework/observe/receive_latest.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/storage_service.h"
#include "client/logging/logging.h"
#include "client/ui/statusbar/qt/streaming_view_model.h"

namespace orvanta {

static_assert(SessionNavigation::kMaximumChatRecords == ChatModel::kMaximumMessages);

namespace {

SessionNavigation::Links linksFor(const std::shared_ptr<Services>& services, QObject* context) {
  std::weak_ptr<Services> weak = services;
  return {
      .newId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(); },
      .warn =
          [](const std::string& message) {
            Logging::shared().logger().warning(SessionNavigation::kLogComponent, message);
          },
      .load = [weak](const std::string& sessionID, const std::string& key) -> std::optional<std::string> {
        auto held = weak.lock();
        auto storage = held ? held->storage() : nullptr;
        return storage ? storage->sessionValueJSONText(sessionID, key) : std::nullopt;
      },
      .store =
          [weak](const std::string& sessionID, const std::string& key, const std::string& json) {
            auto held = weak.lock();
            if (auto storage = held ? held->storage() : nullptr)
              storage->setSessionValueJSONText(sessionID, key, json);
          },
      .later =
          [context](std::function<void()> task) {
            QTimer::singleShot(SessionNavigation::kStoreInterval, context, std::move(task));
          },
  };
}

}  // namespace

SessionNavigationViewModel::SessionNavigationViewModel(QObject* parent)
    : SessionNavigationViewModel(view_model_registry::current(), parent) {}

SessionNavigationViewModel::SessionNavigationViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModel(services, parent),
      navigation_(linksFor(services, this)),
      streamingViewModel_(std::make_unique<StreamingViewModel>(services)) {
  std::optional<SupportConfig> config;
  if (auto dataModels = services ? services->dataModel() : nullptr) {
    if (auto session = dataModels->sessionModel())
      config = session->sessionConfig;
  }
  navigation_.setUp(streamingViewModel_->displays().size(), config);
  if (config) {
    followsChat_ = config->sessionFeatures.chat;
    if (config->sessionFeatures.fileTransfer != FileTransferPolicy::disabled)
      fileTransferViewModel_ = std::make_unique<FileTransferViewModel>(services);
  }
}

SessionNavigationViewModel::~SessionNavigationViewModel() {
  followed_.clear();
}

QVariantList SessionNavigationViewModel::navigationItems() const {
  QVariantList items;
  for (const auto& entry : navigation_.entries()) {
    items.push_back(QVariantMap{{"id", QString::fromStdString(entry.id)},
                                {"itemType", QString::fromUtf8(std::string(caseName(entry.itemType)))},
                                {"image", QString::fromStdString(entry.image)},
                                {"badgeText", QString::fromStdString(entry.badgeText.value_or(""))}});
  }
  return items;
}

QString SessionNavigationViewModel::selectedItemName() const {
  return QString::fromUtf8(std::string(caseName(navigation_.selectedItem())));
}

void SessionNavigationViewModel::select(const QString& item) {
  if (auto parsed = navigationItemFromCaseName(item.toStdString()))
    select(*parsed);
}

void SessionNavigationViewModel::select(SessionNavigationItem item) {
  if (item != navigation_.selectedItem())
    Logging::shared().logger().debug(SessionNavigation::kLogComponent,
                                     "Selected " + std::string(caseName(item)) + " (was " +
                                         std::string(caseName(navigation_.selectedItem())) + ")");
  navigation_.select(item);
  Q_EMIT navigationChanged();
}

void SessionNavigationViewModel::update(const SessionModel& model) {
  if (navigation_.sessionID()) {
    setDataModel(model);
    return;
  }
  if (!model.sessionID)
    return;
  navigation_.beginSession(*model.sessionID);
  Q_EMIT navigationChanged();
  follow();
  select(navigation_.selectedItem());
}

void SessionNavigationViewModel::follow() {
  if (fileTransferViewModel_) {
    const auto filesChanged = [this] {
      std::vector<std::string> keys;
      for (const auto& file : fileTransferViewModel_->files())
        keys.push_back(file.matchKey());
      navigation_.filesChanged(keys);
      Q_EMIT navigationChanged();
    };
    connect(fileTransferViewModel_.get(), &FileTransferViewModel::filesChanged, this, filesChanged);
    filesChanged();
  }
  // The chat loop's messages, whatever pane shows them: only the newest transcript waits for the main
  // thread, however fast a technician sends.
  if (followsChat_) {
    auto dataModels = services() ? services()->dataModel() : nullptr;
    if (auto publisher = dataModels ? dataModels->modelPublisher<ChatModel>() : std::nullopt) {
      receiveLatestOn(*publisher, mainThreadExecutor())
          .sink([this](const ChatModel& chat) {
            // Only the messages added since the last transcript, when it continues that one.
            const auto& messages = chat.messages;
            std::vector<std::string> ids;
            for (auto i = messages.keptFrom(followedChat_).value_or(0); i < messages.size(); ++i)
              ids.push_back(messages[i].value.mid);
            followedChat_ = messages;
            navigation_.chatChanged(ids);
            Q_EMIT navigationChanged();
          })
          .store(followed_);
    }
  }
  streamingViewModel_->displaysPublisher()
      .sink([this](const std::vector<StreamingDisplay>& displays) {
        navigation_.displaysChanged(displays.size());
        Q_EMIT navigationChanged();
      })
      .store(followed_);
}

}  // namespace orvanta
