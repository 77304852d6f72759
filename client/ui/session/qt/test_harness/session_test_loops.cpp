#include "client/ui/session/qt/test_harness/session_test_loops.h"

#include <QMetaObject>
#include <QPointer>

#include <any>
#include <typeindex>
#include <utility>

#include "client/control/events/client_events.h"
#include "client/control/events/client_model.h"
#include "client/control/events/session_events.h"
#include "client/control/state/state_events.h"
#include "client/filetransfer/events/file_transfer_model.h"
#include "client/framework/models/state_model.h"
#include "client/framework/observe/provides_data.h"
#include "client/framework/observe/published.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/service_base.h"
#include "client/transport/events/transport_model.h"
#include "client/ui/dialogs/accessibility_service.h"
#include "client/notifications/notifications_model.h"
#include "client/ui/dialogs/views/dialog_view_models.h"

namespace orvanta {

namespace {

template <typename M>
class Source final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

QString describe(const SessionUserEvent& event) {
  return std::visit(
      [](const auto& value) -> QString {
        using T = std::decay_t<decltype(value)>;
        auto flag = [](bool b) { return QString(b ? "true" : "false"); };
        if constexpr (std::is_same_v<T, SessionUserEvent::UpdateFileDeletePolicy>)
          return "updateFileDeletePolicy(" + flag(value.value) + ")";
        else if constexpr (std::is_same_v<T, SessionUserEvent::UpdateDownloadRecordingCopy>)
          return "updateDownloadRecordingCopy(" + flag(value.value) + ")";
        else if constexpr (std::is_same_v<T, SessionUserEvent::UpdateRecordingStorageChoice>)
          return "updateRecordingStorageChoice(" + QString::fromUtf8(caseName(value.choice).data()) + ")";
        else
          return "session:other";
      },
      event.value);
}

QString describe(const ClientUserEvent& event) {
  return std::visit(
      [](const auto& value) -> QString {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, ClientUserEvent::Close>)
          return "close";
        else if constexpr (std::is_same_v<T, ClientUserEvent::EndSession>)
          return "endSession";
        else
          return "client:other";
      },
      event.value);
}

}  // namespace

class TestLoopsService final : public ServiceBase,
                               public ControllerService,
                               public DataModelService,
                               public DataProviderService,
                               public EventDispatchService,
                               public AccessibilityService,
                               public std::enable_shared_from_this<TestLoopsService> {
 public:
  explicit TestLoopsService(SessionTestLoops* owner) : owner_(owner) {}

  std::shared_ptr<EventDispatchService> eventDispatch() override { return shared_from_this(); }
  std::shared_ptr<DataProviderService> dataProvider() override { return shared_from_this(); }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(ClientModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ClientModel>>(client));
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (type == typeid(FileTransferModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<FileTransferModel>>(fileTransfer));
    if (type == typeid(TransportModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<TransportModel>>(transport));
    if (type == typeid(StateModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StateModel>>(state));
    if (type == typeid(NotificationsModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<NotificationsModel>>(notifications));
    return std::nullopt;
  }

  void sendUserEvent(std::type_index type, std::any event) override { deliver(type, std::move(event)); }
  void sendUserEventAsync(std::type_index type, std::any event, Completion completion) override {
    deliver(type, std::move(event));
    if (completion)
      completion();
  }
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendExternalEventAsync(std::type_index, std::any, Completion) override {}

  bool isScreenReaderEnabled() const override { return false; }
  bool isFullKeyboardAccessEnabled() const override { return true; }
  void announce(const std::string& text) override {
    if (!owner_)
      return;
    const QString line = QString::fromStdString(text);
    QMetaObject::invokeMethod(owner_, [owner = owner_, line] {
      if (owner)
        owner->recordAnnouncement(line);
    });
  }
  std::shared_ptr<void> observeScreenReader(std::function<void(bool)>) override { return nullptr; }

  void deliver(std::type_index type, std::any event) {
    if (!owner_)
      return;
    QString name;
    if (type == typeid(SessionUserEvent)) {
      const auto session = std::any_cast<SessionUserEvent>(event);
      name = describe(session);
      if (echo)
        keep(session);
    } else if (type == typeid(ClientUserEvent)) {
      name = describe(std::any_cast<ClientUserEvent>(event));
    } else if (type == typeid(StateUserEvent)) {
      const auto focus =
          std::get<StateUserEvent::AddFocusOnChatValue>(std::any_cast<StateUserEvent>(event).value);
      name = QString("addFocusOnChatValue(") + (focus.focusOnChat ? "true" : "false") + ")";
    } else {
      name = "other";
    }
    QMetaObject::invokeMethod(owner_, [owner = owner_, name] {
      if (owner)
        owner->record(name);
    });
  }

  // The session loop's side of the three choices: stored in the model, no effect.
  void keep(const SessionUserEvent& event) {
    SessionModel model = session->model.get();
    if (const auto* policy = std::get_if<SessionUserEvent::UpdateFileDeletePolicy>(&event.value))
      model.fileDeletionPolicy = policy->value;
    else if (const auto* copy = std::get_if<SessionUserEvent::UpdateDownloadRecordingCopy>(&event.value))
      model.recordingClosing.downloadCopy = copy->value;
    else if (const auto* choice = std::get_if<SessionUserEvent::UpdateRecordingStorageChoice>(&event.value))
      model.recordingClosing.storageChoice = choice->choice;
    session->model.set(model);
  }

  std::shared_ptr<Source<ClientModel>> client = std::make_shared<Source<ClientModel>>();
  std::shared_ptr<Source<SessionModel>> session = std::make_shared<Source<SessionModel>>();
  std::shared_ptr<Source<FileTransferModel>> fileTransfer = std::make_shared<Source<FileTransferModel>>();
  std::shared_ptr<Source<TransportModel>> transport = std::make_shared<Source<TransportModel>>();
  std::shared_ptr<Source<StateModel>> state = std::make_shared<Source<StateModel>>();
  std::shared_ptr<Source<NotificationsModel>> notifications = std::make_shared<Source<NotificationsModel>>();
  bool echo = false;

 private:
  QPointer<SessionTestLoops> owner_;
};

SessionTestLoops::SessionTestLoops(QObject* parent)
    : QObject(parent), loops_(std::make_shared<TestLoopsService>(this)) {
  ServiceFactories factories;
  factories.slot<ControllerService>() = [this] { return ServiceEntry<ControllerService>::of(loops_); };
  factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(loops_); };
  factories.slot<AccessibilityService>() = [this] { return ServiceEntry<AccessibilityService>::of(loops_); };
  auto registry = TheServices::create(factories);
  services_ = registry;
  // The dialogs' screens make their own view models: over these loops too.
  DialogViewModels::setServices(services_);
  viewModels_ = std::make_unique<SessionViewModels>(SessionViewModels::Dependencies{
      .services = services_,
      .mainQueue = QtMainQueue::shared(),
      .applyWindow =
          [this](const WindowSizeOption& size, bool resizable) {
            QString request = size.kind == WindowSizeOption::Kind::kNone
                                  ? QString("keep")
                                  : QString("%1x%2%3")
                                        .arg(size.width)
                                        .arg(size.height)
                                        .arg(size.animate ? " animated" : "");
            request += resizable ? ", resizable" : ", fixed";
            windowRequests_.append(request);
            Q_EMIT recorded();
          },
      .screenRecordingGranted = [] { return true; },
      .requestScreenRecording = [] {},
      .openFolder = {},
  });
}

SessionTestLoops::~SessionTestLoops() {
  // Views made over these loops may go after them (a test's objects are destroyed in any order): the factory
  // they hold stays until the event loop runs again, and keeps the registry it uses.
  viewModels_.release()->deleteLater();
  if (DialogViewModels::services() == services_)
    DialogViewModels::setServices(nullptr);
}

void SessionTestLoops::setEchoChoices(bool echo) {
  echoChoices_ = echo;
  loops_->echo = echo;
  Q_EMIT echoChoicesChanged();
}

void SessionTestLoops::setClientState(const QString& kind, int value, const QString& pin) {
  using State = ClientModel::ClientState;
  using Kind = State::Kind;
  static const std::pair<const char*, Kind> kinds[] = {
      {"initial", Kind::initial},
      {"prompting", Kind::prompting},
      {"discovering", Kind::discovering},
      {"authorizing", Kind::authorizing},
      {"validatingDevice", Kind::validatingDevice},
      {"permissionsAllowed", Kind::permissionsAllowed},
      {"permissionsDenied", Kind::permissionsDenied},
      {"connecting", Kind::connecting},
      {"connected", Kind::connected},
      {"confirmEndSession", Kind::confirmEndSession},
      {"disconnecting", Kind::disconnecting},
      {"leaving", Kind::leaving},
      {"disconnected", Kind::disconnected},
      {"closed", Kind::closed},
  };
  ClientModel model = loops_->client->model.get();
  model.sessionPin = pin.toStdString();
  if (kind == "autoclosing") {
    model.state = State::autoclosing(value);
  } else if (kind == "sessionEnded") {
    model.state = State::sessionEnded(value != 0);
  } else if (kind == "offline") {
    model.state = State::offline(State::connected());
  } else {
    for (const auto& [name, state] : kinds)
      if (kind == name)
        model.state = State::of(state);
  }
  loops_->client->model.set(model);
}

void SessionTestLoops::setSession(bool recorded,
                                  bool optedOut,
                                  const QString& downloadPage,
                                  int storageChoice,
                                  bool downloadCopy,
                                  bool deleteFiles) {
  SessionModel model = loops_->session->model.get();
  model.sessionData = SupportData{};
  model.sessionData->settings = SupportData::Settings{recorded};
  SupportData::Config::Sessionfeatures features;
  if (!downloadPage.isEmpty())
    features.recording_options =
        SupportData::Config::Sessionfeatures::RecordingOptions{downloadPage.toStdString(), {}, {}};
  model.sessionData->config = SupportData::Config{features, {}, {}};
  model.configuration.isRecordingOptOutConfirm = optedOut;
  model.recordingClosing.storageChoice = storageChoice == 0 ? RecordingStorageChoice::saveForAgent
                                                            : RecordingStorageChoice::deleteFromAgentStorage;
  model.recordingClosing.downloadCopy = downloadCopy;
  model.fileDeletionPolicy = deleteFiles;
  loops_->session->model.set(model);
}

void SessionTestLoops::setWindowViewMode(const QString& mode) {
  SessionModel model = loops_->session->model.get();
  model.windowViewMode = mode == "onlyFileTrasfer" ? SessionWindowViewMode::onlyFileTrasfer
                                                   : SessionWindowViewMode::defaultViewMode;
  loops_->session->model.set(model);
}

void SessionTestLoops::setReceivedFiles(int count) {
  FileTransferModel model;
  for (int i = 0; i < count; ++i) {
    FileItem file;
    file.id = "file-" + std::to_string(i);
    file.name = "received-" + std::to_string(i) + ".txt";
    file.type = FileItem::FileType::download;
    file.status = FileItemStatus::of(FileItemStatus::Kind::done);
    file.localFilePath = "/tmp/received-" + std::to_string(i) + ".txt";
    model.files.push_back(file);
  }
  loops_->fileTransfer->model.set(model);
}

void SessionTestLoops::setReconnecting(bool reconnecting) {
  TransportModel model = loops_->transport->model.get();
  model.socketState = reconnecting ? platform::socketio::SocketIoStatus::connecting
                                   : platform::socketio::SocketIoStatus::connected;
  loops_->transport->model.set(model);
}

void SessionTestLoops::setFocusOnChat(bool focus) {
  StateModel model = loops_->state->model.get();
  model.focusOnChat = focus;
  loops_->state->model.set(model);
}

void SessionTestLoops::setNotifications(const QVariantList& modal) {
  NotificationsModel model;
  int next = 0;
  for (const auto& isModal : modal) {
    AppNotification notification;
    notification.id = "NOTIFICATION-" + std::to_string(++next);
    notification.presentationType = isModal.toBool() ? AppNotification::PresentationType::modal
                                                     : AppNotification::PresentationType::nonModal;
    model.notifications.push_back(notification);
  }
  loops_->notifications->model.set(model);
}

void SessionTestLoops::clear() {
  sentEvents_.clear();
  announcements_.clear();
  windowRequests_.clear();
  Q_EMIT recorded();
}

void SessionTestLoops::record(const QString& event) {
  sentEvents_.append(event);
  Q_EMIT recorded();
}

void SessionTestLoops::recordAnnouncement(const QString& text) {
  announcements_.append(text);
  Q_EMIT recorded();
}

}  // namespace orvanta
