#include "client/filetransfer/file_transfer_controller.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "client/backend/transport_error.h"
#include "client/filetransfer/download_consent.h"
#include "client/filetransfer/file_item_factory.h"
#include "client/filetransfer/file_transfer_policy.h"
#include "client/filetransfer/file_transfer_reducer.h"
#include "client/filetransfer/upload_screening.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/communication_service.h"

namespace orvanta {
namespace {

using Feedback = FileTransferEffectsFeedbackEvent;
using Effect = FileTransferEffect;
using Model = FileTransferModel;
using Kind = FileItemStatus::Kind;

ApplicationLogger& fileTransferControllerLogger() {
  return Logging::shared().logger();
}

FileTransferController::Dependencies withDefaults(FileTransferController::Dependencies deps) {
  if (!deps.localized)
    deps.localized = [](std::string_view key) { return localized(key); };
  if (!deps.briefLog) {
    deps.briefLog = [](const std::string& line) {
      Logging::shared().logBrief(FileTransferController::kComponent, line, false);
    };
  }
  if (!deps.now) {
    deps.now = [] {
      return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
  }
  if (!deps.sessionModel)
    deps.sessionModel = [] { return std::optional<SessionModel>(); };
  if (!deps.applicationModel)
    deps.applicationModel = [] { return std::optional<ApplicationModel>(); };
  return deps;
}

FileItem withStatus(FileItem file, FileItemStatus status) {
  file.status = std::move(status);
  return file;
}

// The controller service's event dispatch, found when an event is sent: the controllers are made while the
// controller service sets itself up.
class RegistryEventDispatch final : public EventDispatchService {
 public:
  explicit RegistryEventDispatch(std::weak_ptr<Services> registry) : registry_(std::move(registry)) {}

  void sendUserEvent(std::type_index type, std::any event) override {
    if (auto target = dispatch())
      target->sendUserEvent(type, std::move(event));
  }
  void sendUserEventAsync(std::type_index type, std::any event, Completion completion) override {
    if (auto target = dispatch())
      target->sendUserEventAsync(type, std::move(event), std::move(completion));
  }
  void sendExternalEvent(std::type_index type, std::any event) override {
    if (auto target = dispatch())
      target->sendExternalEvent(type, std::move(event));
  }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion completion) override {
    if (auto target = dispatch())
      target->sendExternalEventAsync(type, std::move(event), std::move(completion));
  }

 private:
  std::shared_ptr<EventDispatchService> dispatch() const {
    auto services = registry_.lock();
    auto controllers = services ? services->controller() : nullptr;
    return controllers ? controllers->eventDispatch() : nullptr;
  }

  std::weak_ptr<Services> registry_;
};

}  // namespace

FileTransferController::Dependencies FileTransferController::dependenciesFrom(
    std::weak_ptr<Services> registry) {
  Dependencies deps;
  auto services = registry.lock();
  if (!services)
    return deps;
  deps.channel = [registry]() -> std::shared_ptr<FileTransferChannel> {
    auto services = registry.lock();
    auto communication = services ? services->communication() : nullptr;
    return communication ? communication->channel<FileTransferChannel>() : nullptr;
  };
  deps.fileTransfer = services->fileTransfer();
  deps.sessionModel = [registry]() -> std::optional<SessionModel> {
    auto services = registry.lock();
    auto models = services ? services->dataModel() : nullptr;
    return models ? models->sessionModel() : std::nullopt;
  };
  deps.applicationModel = [registry]() -> std::optional<ApplicationModel> {
    auto services = registry.lock();
    auto models = services ? services->dataModel() : nullptr;
    return models ? models->applicationModel() : std::nullopt;
  };
  deps.storage = services->storage();
  deps.eventDispatch = std::make_shared<RegistryEventDispatch>(registry);
  deps.services = registry;
  return deps;
}

FileTransferController::FileTransferController(ConstructionKey key, Dependencies dependencies)
    : ControllerWithEventHandlers(key, &reduceFileTransfer),
      deps_(withDefaults(std::move(dependencies))),
      store_(deps_.storage) {}

void FileTransferController::start() {
  auto self = std::static_pointer_cast<FileTransferController>(shared_from_this());
  if (deps_.channel) {
    if (auto channel = deps_.channel())
      channel->setFileTransferDelegate(std::weak_ptr<FileTransferChannelDelegate>(self));
  }
  if (deps_.fileTransfer)
    deps_.fileTransfer->setDelegate(std::weak_ptr<FileTransferServiceDelegate>(self));
}

std::optional<std::string> FileTransferController::sessionID() const {
  auto session = deps_.sessionModel();
  if (!session)
    return std::nullopt;
  return session->sessionID;
}

void FileTransferController::feed(Feedback event) {
  dispatchEventSync(Event(std::move(event)));
}

void FileTransferController::post(Feedback event) {
  dispatchEvent(Event(std::move(event)));
}

// ---- the files channel ------------------------------------------------------------------------------------

FileItem FileTransferController::convert(const FileTransferItem& item,
                                         const std::optional<std::string>& sessionID) const {
  std::optional<std::filesystem::path> local;
  if (deps_.fileTransfer)
    local = deps_.fileTransfer->findDownloadedFile(item.value.name);
  if (!local && sessionID && deps_.storage) {
    // The user's own uploads are found again by the record of the file they were sent from.
    if (auto text = deps_.storage->sessionValue<std::string>(*sessionID, item.value.name);
        text && !text->empty())
      local = std::filesystem::path(*text);
  }
  std::optional<std::string> localName;
  if (local)
    localName = local->filename().string();
  return FileItemFactory::fromTransferItem(item, localName, local, deps_.localized("User"));
}

void FileTransferController::clearServerFileList() {
  feed(Feedback{Feedback::Clear{}});
}

void FileTransferController::noteRefusal(std::size_t refused, const std::string& why) {
  if (refused == 0) {
    refusalLogged_.store(false);
    return;
  }
  // Once, until a later list or offer fits again: a technician who floods the list must not flood the log.
  if (!refusalLogged_.exchange(true))
    fileTransferControllerLogger().warning(
        kComponent, "Refused " + std::to_string(refused) + " files from the server: " + why);
}

void FileTransferController::initiateServerFileList(const std::vector<FileTransferItem>& items) {
  const auto session = sessionID();
  const auto cancelled = session ? store_.cancelledFileDownloads(session) : std::vector<std::string>{};
  // The loop takes only as many; the rest are not even looked at.
  const auto current = modelSnapshot();
  const std::size_t room =
      Model{Model::pendingUploads(current ? current->files : std::vector<FileItem>{})}.roomForServerFiles();
  const std::size_t taken = std::min(items.size(), room);
  noteRefusal(items.size() - taken,
              "the list holds at most " + std::to_string(Model::kMaximumServerFiles) + " entries");
  std::vector<FileItem> files;
  files.reserve(taken);
  for (std::size_t i = 0; i < taken; ++i) {
    auto file = convert(items[i], session);
    if (std::find(cancelled.begin(), cancelled.end(), file.matchKey()) != cancelled.end())
      file.status = FileItemStatus::of(Kind::canceled);
    files.push_back(std::move(file));
  }
  feed(Feedback{Feedback::InitiateFiles{std::move(files)}});
}

void FileTransferController::insertServerFileList(const std::vector<FileTransferItem>& items) {
  const auto session = sessionID();
  const auto current = modelSnapshot();
  std::size_t room = current ? current->roomForServerFiles() : Model::kMaximumServerFiles;
  std::size_t offerRoom = current ? current->roomForOffers() : Model::kMaximumWaitingOffers;
  std::size_t refusedForList = 0;
  std::size_t refusedOffers = 0;
  std::vector<FileItem> technician;
  std::vector<FileItem> own;
  for (const auto& item : items) {
    if (room == 0) {
      ++refusedForList;
      continue;
    }
    auto file = convert(item, session);
    if (file.uploader.type == FileItem::Uploader::Type::user) {
      own.push_back(std::move(file));
    } else if (offerRoom == 0) {
      ++refusedOffers;
      continue;
    } else {
      --offerRoom;
      file.status = FileItemStatus::of(Kind::requestDownload);
      technician.push_back(std::move(file));
    }
    --room;
  }
  if (refusedOffers > 0)
    noteRefusal(refusedForList + refusedOffers, "at most " + std::to_string(Model::kMaximumWaitingOffers) +
                                                    " offered files wait for an answer");
  else
    noteRefusal(refusedForList,
                "the list holds at most " + std::to_string(Model::kMaximumServerFiles) + " entries");
  if (!technician.empty()) {
    // The question names who offers the files: the first technician's entry, never the user's own.
    std::string uploader = technician.front().uploader.name;
    post(Feedback{Feedback::RequestDownload{std::move(uploader), std::move(technician)}});
  }
  // Queued behind the request above, so the loop lists the offered files first.
  feed(Feedback{Feedback::InsertFiles{std::move(own)}});
}

// ---- the transfer service ---------------------------------------------------------------------------------

FileItemStatus FileTransferController::uploadFailureStatus(const BackendCallStatus& status,
                                                           const FileItem& file) {
  if (!file.localFilePath)
    return FileItemStatus::of(Kind::canceled);
  if (status.kind != BackendCallStatus::Kind::networkError)
    return FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::uploadFailed));
  switch (status.httpCode) {
    case 452:
      return FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::suspiciousRequest));
    case 400:
      return FileItemStatus::ofError(FileItemError::uploadRejected(status.reason));
    case -999:
      return FileItemStatus::of(Kind::canceled);
    default:
      return FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::uploadFailed));
  }
}

FileItemStatus FileTransferController::downloadFailureStatus(const BackendCallStatus& status) {
  if (status.kind == BackendCallStatus::Kind::networkError && status.httpCode == -999)
    return FileItemStatus::of(Kind::canceled);
  if (status.kind == BackendCallStatus::Kind::networkError && status.httpCode == 452)
    return FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::suspiciousRequest));
  if (status.kind == BackendCallStatus::Kind::networkError && status.httpCode == kResponseTooLargeCode)
    return FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadTooLarge));
  return FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadFailed));
}

void FileTransferController::didUpdateDownloadProgress(const FileItem& file, double progress) {
  feed(Feedback{Feedback::UpdateFile{withStatus(file, FileItemStatus::ofProgress(progress))}});
}

void FileTransferController::didUpdateUploadProgress(const FileItem& file, double progress) {
  feed(Feedback{Feedback::UpdateFile{withStatus(file, FileItemStatus::ofProgress(progress))}});
}

void FileTransferController::didFinishUpload(const FileItem& file) {
  feed(Feedback{Feedback::ClearFile{withStatus(file, FileItemStatus::of(Kind::done))}});
}

void FileTransferController::didFailUpload(const BackendCallStatus& status, const FileItem& file) {
  auto failed = withStatus(file, uploadFailureStatus(status, file));
  if (!file.localFilePath)
    feed(Feedback{Feedback::ClearFile{std::move(failed)}});
  else
    feed(Feedback{Feedback::UpdateFile{std::move(failed)}});
}

void FileTransferController::didFinishDownload(const std::filesystem::path& destination,
                                               const FileItem& file) {
  auto done = withStatus(file, FileItemStatus::of(Kind::done));
  done.localFilePath = destination;
  done.name = destination.filename().string();
  feed(Feedback{Feedback::UpdateFile{std::move(done)}});
}

void FileTransferController::didFailDownload(const BackendCallStatus& status, const FileItem& file) {
  fileTransferControllerLogger().warning(
      kComponent, "Download failed: " + status.description() + " for file: " + file.name);
  feed(Feedback{Feedback::UpdateFile{withStatus(file, downloadFailureStatus(status))}});
}

void FileTransferController::fileDidDisappear(const FileItem& file) {
  feed(Feedback{Feedback::UpdateFile{
      withStatus(file, FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::fileDoesNotExist)))}});
}

// ---- effects ----------------------------------------------------------------------------------------------

std::string FileTransferController::briefLogLine(
    const FileTransferReport& report,
    const std::function<std::string(std::string_view)>& localized) {
  using R = FileTransferReport::Kind;
  switch (report.kind) {
    case R::fileTransferRequested:
      return localized("brieflog-file-transfer-requested");
    case R::fileTransferAccepted:
      return localized("brieflog-file-transfer-accepted");
    case R::fileTransferRejected:
      return localized("brieflog-file-transfer-rejected");
    case R::fileUploaded:
      return localized("brieflog-file-uploaded") + " (" + report.fileName + ")";
    case R::fileDownloaded:
      return localized("brieflog-file-downloaded") + " (" + report.fileName + ")";
    case R::fileDoesNotExist:
      return localized("brieflog-file-does-not-exist") + " (" + report.fileName + ")";
    case R::fileUploadRejected:
      return localized("brieflog-file-upload-rejected") + " (" + report.fileName + ")";
  }
  return {};
}

EffectRouter<FileTransferEffect> FileTransferController::effectRouter() {
  EffectRouter<FileTransferEffect> router;
  auto weak = weakSelf<FileTransferController>();
  router.on<Effect::RequestDownload>([weak](const Effect::RequestDownload& e) {
    if (auto self = weak.lock())
      self->requestDownload(e.uploader, e.files);
  });
  router.on<Effect::DownloadFiles>([weak](const Effect::DownloadFiles& e) {
    if (auto self = weak.lock())
      self->downloadFiles(e.files);
  });
  router.on<Effect::UploadFiles>([weak](const Effect::UploadFiles& e) {
    if (auto self = weak.lock())
      self->uploadFiles(e.files);
  });
  router.on<Effect::CheckFilesForUpload>([weak](const Effect::CheckFilesForUpload& e) {
    if (auto self = weak.lock())
      self->checkFilesForUpload(e.urls);
  });
  router.on<Effect::CancelFileTransfer>([weak](const Effect::CancelFileTransfer& e) {
    if (auto self = weak.lock())
      self->cancelFileTransfer(e.file);
  });
  router.on<Effect::ReportStatus>([weak](const Effect::ReportStatus& e) {
    if (auto self = weak.lock())
      self->deps_.briefLog(briefLogLine(e.report, self->deps_.localized));
  });
  router.on<Effect::NotifyBlockedFiles>([weak](const Effect::NotifyBlockedFiles& e) {
    if (auto self = weak.lock())
      self->notifyBlockedFiles(e.files);
  });
  router.on<Effect::CancelAllPendingFileTransferRequests>([weak] {
    if (auto self = weak.lock())
      self->cancelAllPendingRequests();
  });
  return router;
}

bool FileTransferController::uploadsPermitted() const {
  auto session = deps_.sessionModel();
  const auto policy = session && session->sessionConfig ? session->sessionConfig->sessionFeatures.fileTransfer
                                                        : FileTransferPolicy::disabled;
  if (uploadsAllowed(policy))
    return true;
  fileTransferControllerLogger().warning(
      kComponent,
      "Files are not sent: the session's file-transfer policy is \"" + std::string(rawValue(policy)) + "\".");
  return false;
}

void FileTransferController::downloadFiles(const std::vector<FileItem>& files) {
  deps_.briefLog(briefLogLine({FileTransferReport::Kind::fileTransferAccepted, {}}, deps_.localized));
  if (!deps_.fileTransfer)
    return;
  for (const auto& file : files)
    deps_.fileTransfer->startDownload(file);
}

void FileTransferController::uploadFiles(const std::vector<FileItem>& files) {
  // The policy holds for every way in, a retry from a row included.
  if (!uploadsPermitted())
    return;
  if (!deps_.fileTransfer)
    return;
  const auto session = sessionID();
  for (const auto& file : files)
    deps_.fileTransfer->uploadFile(session, file);
}

void FileTransferController::cancelFileTransfer(const FileItem& file) {
  if (deps_.fileTransfer)
    deps_.fileTransfer->cancelTask(file);
  auto cancelled = withStatus(file, FileItemStatus::of(Kind::canceled));
  store_.addCancelledFileDownloads(sessionID(), {cancelled});
  post(Feedback{Feedback::UpdateFile{std::move(cancelled)}});
}

void FileTransferController::checkFilesForUpload(const std::vector<std::filesystem::path>& urls) {
  if (!uploadsPermitted())
    return;
  std::vector<FileItem> files;
  files.reserve(urls.size());
  const double now = deps_.now();
  const std::string user = deps_.localized("User");
  for (const auto& url : urls)
    files.push_back(FileItemFactory::fromLocalFile(url, now, user));
  std::string blacklist;
  if (auto session = deps_.sessionModel(); session && session->sessionData && session->sessionData->config &&
                                           session->sessionData->config->filetransfer &&
                                           session->sessionData->config->filetransfer->blacklist) {
    blacklist = *session->sessionData->config->filetransfer->blacklist;
  }
  post(Feedback{Feedback::DidCheckFilesForUpload{scanFiles(files, blacklist)}});
}

void FileTransferController::requestDownload(const std::string& uploader,
                                             const std::vector<FileItem>& files) {
  const auto session = sessionID();
  const auto application = deps_.applicationModel();
  const bool unattended = application && application->unattendedMode;
  std::optional<bool> stored;
  if (session && !unattended)
    stored = store_.alwaysAllowDownloads(*session);
  switch (DownloadConsent::firstStep(session.has_value(), unattended, stored)) {
    case DownloadConsent::Step::noSession:
      fileTransferControllerLogger().error(kComponent,
                                           "Could not get session id when confirming files download");
      return;
    case DownloadConsent::Step::approve:
      post(Feedback{Feedback::ApproveDownload{files}});
      return;
    case DownloadConsent::Step::ask:
      break;
  }
  NotificationsExternalEvent::ConfirmFileDownload question;
  question.message = DownloadConsent::question(uploader, deps_.localized("DownloadFile"));
  question.files = files;
  question.notificationType = NotificationsExternalEvent::NotificationType::information;
  question.callback = [weak = weakSelf<FileTransferController>(), sessionID = *session, files](
                          bool allow, bool alwaysAllow) {
    auto self = weak.lock();
    if (!self) {
      fileTransferControllerLogger().error(kComponent, "Could not get self when confirming files download");
      return;
    }
    self->answerDownload(allow, alwaysAllow, sessionID, files);
  };
  if (deps_.eventDispatch)
    deps_.eventDispatch->sendAsync(NotificationsExternalEvent{std::move(question)});
}

void FileTransferController::answerDownload(bool allow,
                                            bool alwaysAllow,
                                            const std::string& sessionID,
                                            const std::vector<FileItem>& requested) {
  // The loop's published snapshot: consistent as a whole, whatever the loop's thread is doing.
  const auto current = modelSnapshot();
  const auto outcome = DownloadConsent::answer(allow, alwaysAllow, requested,
                                               current ? current->files : std::vector<FileItem>{});
  if (outcome.storeAlwaysAllow)
    store_.setAlwaysAllowDownloads(sessionID, *outcome.storeAlwaysAllow);
  if (outcome.withdrawOtherRequests && deps_.eventDispatch)
    deps_.eventDispatch->sendAsync(
        NotificationsExternalEvent{NotificationsExternalEvent::CancelAllFileTransferNotifications{}});
  if (allow) {
    post(Feedback{Feedback::ApproveDownload{outcome.approve}});
    return;
  }
  post(Feedback{Feedback::DenyDownload{outcome.deny}});
  if (outcome.reportRejected)
    deps_.briefLog(briefLogLine({FileTransferReport::Kind::fileTransferRejected, {}}, deps_.localized));
  if (outcome.addToCancelled)
    store_.addCancelledFileDownloads(sessionID, outcome.deny);
}

void FileTransferController::notifyBlockedFiles(const std::vector<BlockedFileItem>& blocked) {
  const std::string message = deps_.localized("UploadSkippedFilesMessage");
  std::vector<FileItem> files;
  files.reserve(blocked.size());
  for (const auto& item : blocked)
    files.push_back(item.fileItem);
  store_.addCancelledFileDownloads(sessionID(), files);
  NotificationsExternalEvent::ShowBlockedFiles notice;
  notice.message = message;
  notice.files = blocked;
  notice.notificationType = NotificationsExternalEvent::NotificationType::information;
  notice.callback = [] {};
  if (deps_.eventDispatch)
    deps_.eventDispatch->sendAsync(NotificationsExternalEvent{std::move(notice)});
}

void FileTransferController::cancelAllPendingRequests() {
  fileTransferControllerLogger().info(kComponent,
                                      "Canceling all pending file transfer notification requests");
  if (deps_.eventDispatch)
    deps_.eventDispatch->sendAsync(
        NotificationsExternalEvent{NotificationsExternalEvent::CancelAllFileTransferNotifications{}});
}

}  // namespace orvanta
