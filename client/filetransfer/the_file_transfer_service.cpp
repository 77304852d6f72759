#include "client/filetransfer/the_file_transfer_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <utility>

#include "base/hex.h"
#include "base/path_utilities.h"
#include "client/filetransfer/download_folder.h"
#include "client/filetransfer/multipart_form.h"
#include "client/filetransfer/received_file_name.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"
#include "client/transport/channels/socket_service.h"
#include "client/transport/channels/transport_services.h"

namespace orvanta {
namespace {

constexpr std::string_view kInvalidAddress = "https://invalid.invalid";
constexpr int kCancelledCode = -999;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

ApplicationLogger& fileTransferServiceLogger() {
  return Logging::shared().logger();
}

// The file's size, or nothing when it cannot be read or is no regular file.
std::optional<std::uint64_t> regularFileSize(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool isFolder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The offered size is all a download may bring: a longer answer is refused, and nothing past it is written.
// A file offered without a size is held to what any received file may be (the largest the user may send) and
// to a time for the whole transfer.
DownloadLimits downloadLimits(const FileItem& file) {
  if (file.size && *file.size >= 0)
    return {static_cast<std::uint64_t>(*file.size), std::chrono::milliseconds(0)};
  return {TheFileTransferService::kUnsizedDownloadMaxBytes, TheFileTransferService::kUnsizedDownloadTime};
}

double clamped(double fraction) {
  if (!(fraction > 0))  // NaN too
    return 0;
  return std::min(fraction, 1.0);
}

}  // namespace

TheFileTransferService::TheFileTransferService() = default;

TheFileTransferService::TheFileTransferService(Options options) : options_(std::move(options)) {}

TheFileTransferService::~TheFileTransferService() {
  cancellables_.clear();
  watcher_.cancelAll();
}

// ---- what the service reads ---------------------------------------------------------------------------------

std::shared_ptr<BackendService> TheFileTransferService::backend() {
  if (options_.backend)
    return options_.backend();
  auto provider = serviceProvider();
  auto services = provider ? provider->services() : nullptr;
  auto transport = services ? services->transport() : nullptr;
  return transport ? transport->backend() : nullptr;
}

TheFileTransferService::SessionValues TheFileTransferService::session() {
  if (options_.session)
    return options_.session();
  SessionValues values;
  auto provider = serviceProvider();
  auto services = provider ? provider->services() : nullptr;
  if (!services)
    return values;
  if (auto models = services->dataModel()) {
    if (auto model = models->sessionModel()) {
      values.sessionID = model->sessionID;
      values.sessionPin = model->sessionPin;
      if (model->connectionInfo)
        values.endpoint = model->connectionInfo->endpoint;
    }
  }
  if (auto transport = services->transport()) {
    if (auto socket = transport->socket()) {
      values.clientId = socket->clientId();
      values.reconnectToken = socket->reconnectToken();
    }
  }
  return values;
}

std::shared_ptr<StorageService> TheFileTransferService::storage() {
  if (options_.storage)
    return options_.storage();
  auto provider = serviceProvider();
  auto services = provider ? provider->services() : nullptr;
  return services ? services->storage() : nullptr;
}

std::shared_ptr<FileTransferServiceDelegate> TheFileTransferService::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

std::chrono::steady_clock::time_point TheFileTransferService::now() const {
  return options_.now ? options_.now() : std::chrono::steady_clock::now();
}

void TheFileTransferService::setDelegate(std::weak_ptr<FileTransferServiceDelegate> delegate) {
  {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }
  subscribe();
}

void TheFileTransferService::subscribe() {
  auto back = backend();
  if (!back) {
    fileTransferServiceLogger().error(
        kComponent, "There is no back-end service: files can be neither sent nor received.");
    return;
  }
  cancellables_.clear();
  std::weak_ptr<TheFileTransferService> weak = weak_from_this();
  back->uploadProgressPublisher()
      .sink([weak](const TransferProgress& value) {
        if (auto self = weak.lock())
          self->handleUploadProgress(value);
      })
      .store(cancellables_);
  back->uploadCompletionPublisher()
      .sink([weak](const TaskCompletion& value) {
        if (auto self = weak.lock())
          self->handleTaskCompletion(value);
      })
      .store(cancellables_);
  back->downloadProgressPublisher()
      .sink([weak](const TransferProgress& value) {
        if (auto self = weak.lock())
          self->handleDownloadProgress(value);
      })
      .store(cancellables_);
  back->downloadCompletionPublisher()
      .sink([weak](const DownloadCompletion& value) {
        if (auto self = weak.lock())
          self->handleDownloadFinished(value);
      })
      .store(cancellables_);
}

// ---- addresses ---------------------------------------------------------------------------------------------

std::string TheFileTransferService::percentEncoded(std::string_view text) {
  // A segment of dots alone would be read as "this folder" or "the one above" and taken out of the address.
  if (text == "." || text == "..")
    return text.size() == 1 ? "%2E" : "%2E%2E";
  std::string encoded;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      appendHexByte(encoded, byte, HexCase::upper);
    }
  }
  return encoded;
}

std::string TheFileTransferService::uploadURL() {
  auto values = session();
  if (!values.endpoint || values.endpoint->empty()) {
    fileTransferServiceLogger().error(kComponent, "getUploadUrl: missing connectionInfo.endpoint");
    return std::string(kInvalidAddress);
  }
  return *values.endpoint + "/uploadFile";
}

std::string TheFileTransferService::downloadURL(const std::string& name) {
  auto values = session();
  if (!values.endpoint || values.endpoint->empty()) {
    fileTransferServiceLogger().error(kComponent, "getDownloadUrlFor: missing connectionInfo.endpoint");
    return std::string(kInvalidAddress) + "/downloadFile/" + percentEncoded(name);
  }
  return *values.endpoint + "/downloadFile/" + percentEncoded(values.clientId.value_or("")) + "/" +
         percentEncoded(values.reconnectToken.value_or("")) + "/" +
         percentEncoded(values.sessionPin.value_or("")) + "/" + percentEncoded(name);
}

std::string TheFileTransferService::maskedDownloadURL(const std::string& endpoint, const std::string& name) {
  return endpoint + "/downloadFile/***/***/***/" + percentEncoded(name);
}

// ---- the download folder ----------------------------------------------------------------------------------

std::string TheFileTransferService::downloadFolderName(const std::string& sessionID) const {
  return (options_.serviceRun ? "OrvantaTarselDownloads " : "VerevodOrorar ") + sessionID;
}

std::optional<DownloadFolder> TheFileTransferService::folder() {
  const std::string name = downloadFolderName(session().sessionID.value_or(""));
  std::optional<std::filesystem::path> shared;
  // A session identifier that is not one plain name cannot name a folder beside the others.
  if (name.find('/') == std::string::npos && name.find('\0') == std::string::npos)
    shared = options_.sharedSubdirectory ? options_.sharedSubdirectory(name)
                                         : PathUtilities::sharedSubdirectory(name);
  if (shared) {
    int error = 0;
    if (auto opened = DownloadFolder::open(*shared, &error))
      return opened;
    fileTransferServiceLogger().error(
        kComponent, "The folder of received files is not safe to use (errno " + std::to_string(error) + ").");
  }
  fileTransferServiceLogger().error(
      kComponent, "Failed to access shared Orvanta support directory. Using temporary directory instead.");
  std::lock_guard lock(mutex_);
  if (fallbackFolder_) {
    if (auto opened = DownloadFolder::open(*fallbackFolder_))
      return opened;
  }
  auto made = DownloadFolder::makePrivate(std::filesystem::temp_directory_path());
  if (made)
    fallbackFolder_ = made->path();
  return made;
}

std::filesystem::path TheFileTransferService::downloadDirectory() {
  auto found = folder();
  return found ? found->path() : std::filesystem::path();
}

std::optional<std::filesystem::path> TheFileTransferService::findDownloadedFile(
    const std::string& serverFileName) {
  auto found = folder();
  if (!found)
    return std::nullopt;
  return found->find(serverFileName, session().sessionID.value_or(""));
}

void TheFileTransferService::deleteTransferredFiles() {
  fileTransferServiceLogger().trace(kComponent, "Deleting files transferred during support.");
  watcher_.cancelAll();
  const std::string sessionID = session().sessionID.value_or("");
  if (sessionID.find('/') != std::string::npos || sessionID.find("..") != std::string::npos) {
    fileTransferServiceLogger().error(
        kComponent, "The session identifier names no folder of its own; nothing is deleted.");
    return;
  }
  std::error_code ignored;
  const std::string name = downloadFolderName(sessionID);
  auto shared = options_.sharedSubdirectory ? options_.sharedSubdirectory(name)
                                            : PathUtilities::sharedSubdirectory(name);
  // remove_all removes links themselves, never what they point to.
  if (shared && DownloadFolder::open(*shared))
    std::filesystem::remove_all(*shared, ignored);
  std::optional<std::filesystem::path> fallback;
  {
    std::lock_guard lock(mutex_);
    fallback = std::exchange(fallbackFolder_, std::nullopt);
  }
  if (fallback)
    std::filesystem::remove_all(*fallback, ignored);
}

void TheFileTransferService::checkFileExists(const FileItem& file) {
  if (localFileExists(file))
    return;
  if (auto target = delegate())
    target->fileDidDisappear(file);
}

bool TheFileTransferService::localFileExists(const FileItem& file) {
  std::error_code error;
  return file.localFilePath && std::filesystem::exists(*file.localFilePath, error);
}

// ---- uploads ----------------------------------------------------------------------------------------------

void TheFileTransferService::failUpload(const FileItem& file, BackendCallStatus status) {
  if (auto target = delegate())
    target->didFailUpload(status, file);
}

void TheFileTransferService::uploadFile(const std::optional<std::string>& sessionID, const FileItem& file) {
  {
    std::lock_guard lock(mutex_);
    auto& transfer = transfers_[file.id];
    transfer = Transfer{};
    transfer.file = file;
    transfer.upload = true;
    transfer.sessionID = sessionID;
  }
  const auto unexpected = BackendCallStatus::of(BackendCallStatus::Kind::unexpectedError);
  if (file.localFilePath && isFolder(*file.localFilePath)) {
    fileTransferServiceLogger().debug(
        kComponent,
        "UploadDidFinish with error: Incorrect file path. File is a folder: " + file.description());
    failUpload(file, unexpected);
    return;
  }
  if (auto target = delegate())
    target->didUpdateUploadProgress(file, 0);
  std::optional<std::uint64_t> size;
  if (file.localFilePath)
    size = regularFileSize(*file.localFilePath);
  std::ifstream input;
  if (size)
    input.open(*file.localFilePath, std::ios::binary);
  if (!size || !input) {
    fileTransferServiceLogger().debug(
        kComponent, "UploadDidFinish with error: Incorrect file path for file: " + file.description());
    failUpload(file, unexpected);
    return;
  }
  const auto values = session();
  auto form = MultipartForm::make(file.id,
                                  {{"session_id", values.sessionPin.value_or("")},
                                   {"client_id", values.clientId.value_or("")},
                                   {"reconnect_token", values.reconnectToken.value_or("")}},
                                  file.name);
  if (!form) {
    fileTransferServiceLogger().error(
        kComponent,
        "UploadDidFinish with error: a form field holds a line break for file: " + file.description());
    failUpload(file, unexpected);
    return;
  }
  if (sessionID) {
    if (auto store = storage())
      store->setSessionValue(*sessionID, file.name, file.localFilePath->string());
  }
  UploadRequest request;
  request.url = uploadURL();
  request.method = "POST";
  request.headers = {{"Content-Type", form->contentType()}, {"file-id", file.id}};
  // The file's bytes are read as they are sent, never held whole.
  request.fileBody = UploadFileBody{form->head(), file.localFilePath->string(), form->tail()};
  auto back = backend();
  std::shared_ptr<TransferTask> task;
  if (back) {
    std::weak_ptr<TheFileTransferService> weak = weak_from_this();
    task = back->uploadTask(std::move(request), std::string(),
                            [weak, fileId = file.id](std::optional<std::string> answer,
                                                     BackendCallStatus status, int httpStatus) {
                              if (auto self = weak.lock())
                                self->handleUploadResponse(fileId, std::move(answer), std::move(status),
                                                           httpStatus);
                            });
  }
  if (!task) {
    fileTransferServiceLogger().error(
        kComponent, "UploadDidFinish with error: no upload task for file: " + file.description());
    failUpload(file, BackendCallStatus::of(BackendCallStatus::Kind::failedToCreateRequest));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    auto& transfer = transfers_[file.id];
    transfer.task = task;
    transfer.state = Transfer::State::running;
    taskFiles_[task->identifier()] = file.id;
  }
  task->start();
}

void TheFileTransferService::handleUploadResponse(const std::string& fileId,
                                                  std::optional<std::string> body,
                                                  BackendCallStatus status,
                                                  int httpStatus) {
  FileItem file;
  std::optional<std::string> sessionID;
  {
    std::lock_guard lock(mutex_);
    auto found = transfers_.find(fileId);
    if (found == transfers_.end() || found->second.reported ||
        found->second.state == Transfer::State::cancelled)
      return;
    found->second.reported = true;
    found->second.state = Transfer::State::completed;
    found->second.failed = status.kind != BackendCallStatus::Kind::success;
    file = found->second.file;
    sessionID = found->second.sessionID;
  }
  if (status.kind == BackendCallStatus::Kind::success) {
    fileTransferServiceLogger().debug(kComponent, "UploadDidFinish for file: " + file.description());
    if (auto target = delegate())
      target->didFinishUpload(file);
    return;
  }
  if (sessionID) {
    if (auto store = storage())
      store->removeSessionValue(*sessionID, file.name);
  }
  // An empty answer is no answer: the failure is then the status as received.
  if (body && !body->empty()) {
    fileTransferServiceLogger().debug(kComponent,
                                      "UploadDidFinish with error: " + status.description() + " - " + *body);
    failUpload(file, BackendCallStatus::networkError(*body, httpStatus));
    return;
  }
  fileTransferServiceLogger().debug(
      kComponent, "UploadDidFinish with error: " + status.description() + " for file: " + file.description());
  failUpload(file, status);
}

void TheFileTransferService::handleUploadProgress(const TransferProgress& progress) {
  FileItem file;
  double fraction = 0;
  {
    std::lock_guard lock(mutex_);
    auto task = taskFiles_.find(progress.task);
    if (task == taskFiles_.end())
      return;
    auto found = transfers_.find(task->second);
    if (found == transfers_.end() || !found->second.upload || found->second.state != Transfer::State::running)
      return;
    fraction =
        progress.bytesExpected > 0
            ? clamped(static_cast<double>(progress.bytesDone) / static_cast<double>(progress.bytesExpected))
            : 0;
    if (!progressDue(found->second, fraction))
      return;
    found->second.file.status = FileItemStatus::ofProgress(fraction);
    file = found->second.file;
  }
  if (auto target = delegate())
    target->didUpdateUploadProgress(file, fraction);
}

bool TheFileTransferService::progressDue(Transfer& transfer, double fraction) {
  const auto at = now();
  // The end goes out once: more bytes after it (a server sending past the offered size) are no news.
  const bool end = fraction >= 1.0 && transfer.lastFraction < 1.0;
  const bool due = !transfer.progressReported || end || at - transfer.lastProgress >= kProgressInterval;
  if (due) {
    transfer.progressReported = true;
    transfer.lastProgress = at;
    transfer.lastFraction = fraction;
  }
  return due;
}

// ---- downloads --------------------------------------------------------------------------------------------

void TheFileTransferService::startDownload(const FileItem& file) {
  enum class Action { create, nothing, resume, restart } action = Action::create;
  {
    std::lock_guard lock(mutex_);
    auto found = transfers_.find(file.id);
    if (found != transfers_.end() && found->second.file == file) {
      const auto& transfer = found->second;
      if (!transfer.task) {
        action = Action::nothing;
      } else {
        switch (transfer.state) {
          case Transfer::State::none:
            action = Action::resume;
            break;
          case Transfer::State::running:
            action = Action::nothing;
            break;
          case Transfer::State::cancelled:
            action = Action::restart;
            break;
          case Transfer::State::completed: {
            const bool gone = file.status.kind == FileItemStatus::Kind::error &&
                              file.status.error.kind == FileItemError::Kind::fileDoesNotExist;
            action = transfer.failed || gone ? Action::restart : Action::nothing;
            break;
          }
        }
      }
    }
  }
  switch (action) {
    case Action::nothing:
      return;
    case Action::resume: {
      std::shared_ptr<TransferTask> task;
      {
        std::lock_guard lock(mutex_);
        auto& transfer = transfers_[file.id];
        transfer.state = Transfer::State::running;
        task = transfer.task;
      }
      task->start();
      return;
    }
    case Action::restart:
      restartDownload(file);
      return;
    case Action::create:
      createAndStartDownload(file);
      return;
  }
}

void TheFileTransferService::restartDownload(const FileItem& file) {
  cancelTask(file);
  {
    std::lock_guard lock(mutex_);
    auto found = transfers_.find(file.id);
    if (found != transfers_.end()) {
      if (found->second.task)
        taskFiles_.erase(found->second.task->identifier());
      transfers_.erase(found);
    }
  }
  createAndStartDownload(file);
}

void TheFileTransferService::createAndStartDownload(const FileItem& file) {
  {
    std::lock_guard lock(mutex_);
    auto& transfer = transfers_[file.id];
    transfer = Transfer{};
    transfer.file = file;
  }
  if (auto target = delegate())
    target->didUpdateDownloadProgress(file, 0);
  const std::string name = file.serverName.value_or(file.name);
  const std::string url = downloadURL(name);
  auto back = backend();
  auto task = back ? back->downloadTask(url, downloadLimits(file)) : nullptr;
  if (!task) {
    fileTransferServiceLogger().error(
        kComponent, "DownloadDidFinish with error: no download task for file: " + file.description());
    {
      std::lock_guard lock(mutex_);
      auto& transfer = transfers_[file.id];
      transfer.state = Transfer::State::completed;
      transfer.failed = true;
    }
    if (auto target = delegate())
      target->didFailDownload(BackendCallStatus::of(BackendCallStatus::Kind::failedToCreateRequest), file);
    return;
  }
  const auto values = session();
  fileTransferServiceLogger().debug(kComponent,
                                    "Download of " + maskedDownloadURL(values.endpoint.value_or(""), name));
  {
    std::lock_guard lock(mutex_);
    auto& transfer = transfers_[file.id];
    transfer.task = task;
    transfer.state = Transfer::State::running;
    taskFiles_[task->identifier()] = file.id;
  }
  task->start();
}

void TheFileTransferService::handleDownloadProgress(const TransferProgress& progress) {
  FileItem file;
  double fraction = 0;
  {
    std::lock_guard lock(mutex_);
    auto task = taskFiles_.find(progress.task);
    if (task == taskFiles_.end())
      return;
    auto found = transfers_.find(task->second);
    if (found == transfers_.end() || found->second.upload || found->second.state != Transfer::State::running)
      return;
    // An unknown size is taken from the response; without either the progress is indeterminate (0).
    const auto& item = found->second.file;
    const int64_t total = item.size && *item.size > 0 ? *item.size : progress.bytesExpected;
    fraction = total > 0 ? clamped(static_cast<double>(progress.bytesDone) / static_cast<double>(total)) : 0;
    if (!progressDue(found->second, fraction))
      return;
    found->second.file.status = FileItemStatus::ofProgress(fraction);
    file = found->second.file;
  }
  fileTransferServiceLogger().debug(kComponent, "Download didUpdateProgress: " + std::to_string(fraction) +
                                                    " for file: " + file.description());
  if (auto target = delegate())
    target->didUpdateDownloadProgress(file, fraction);
}

// A download that arrived whole but is not kept: the transfer ends as failed and the delegate hears why.
void TheFileTransferService::failFinishedDownload(const FileItem& file,
                                                  const std::string& error,
                                                  const BackendCallStatus& status) {
  fileTransferServiceLogger().debug(
      kComponent, "DownloadDidFinish with error: " + error + " for file: " + file.description());
  {
    std::lock_guard lock(mutex_);
    if (auto found = transfers_.find(file.id); found != transfers_.end()) {
      found->second.state = Transfer::State::completed;
      found->second.failed = true;
    }
  }
  if (auto callback = delegate())
    callback->didFailDownload(status, file);
}

void TheFileTransferService::handleDownloadFinished(const DownloadCompletion& completion) {
  FileItem file;
  {
    std::lock_guard lock(mutex_);
    auto task = taskFiles_.find(completion.task);
    if (task == taskFiles_.end())
      return;
    auto found = transfers_.find(task->second);
    if (found == transfers_.end() || found->second.upload || found->second.state != Transfer::State::running)
      return;
    file = found->second.file;
  }
  // The transfer's bound should have stopped a longer answer; a file that still passes the offer is not placed.
  const auto limit = downloadLimits(file).maxBytes;
  const auto size = regularFileSize(completion.location);
  if (limit && size && *size > *limit) {
    failFinishedDownload(
        file, std::to_string(*size) + " bytes, more than offered,",
        BackendCallStatus::networkError("File download was larger than offered.", kResponseTooLargeCode));
    return;
  }
  const std::string serverName = file.serverName.value_or(file.name);
  const std::string sessionID = session().sessionID.value_or("");
  auto target = folder();
  DownloadFolder::PlaceResult result;
  if (target)
    result = target->place(completion.location, ReceivedFileName::plain(serverName), serverName, sessionID);
  else
    result.error = EACCES;
  if (!result.placed) {
    failFinishedDownload(
        file, std::strerror(result.error),
        BackendCallStatus::networkError("File download failed to move to destination.", result.error));
    return;
  }
  FileItem watched = file;
  {
    std::lock_guard lock(mutex_);
    if (auto found = transfers_.find(file.id); found != transfers_.end()) {
      found->second.state = Transfer::State::completed;
      found->second.failed = false;
      found->second.file.status = FileItemStatus::of(FileItemStatus::Kind::done);
      watched = found->second.file;
    }
  }
  fileTransferServiceLogger().debug(kComponent,
                                    "DownloadDidFinish with destinationURL: " + result.placed->path.string() +
                                        " for file: " + watched.description());
  watch(watched, result.placed->path);
  if (auto callback = delegate())
    callback->didFinishDownload(result.placed->path, watched);
}

void TheFileTransferService::handleTaskCompletion(const TaskCompletion& completion) {
  FileItem file;
  {
    std::lock_guard lock(mutex_);
    auto task = taskFiles_.find(completion.task);
    if (task == taskFiles_.end())
      return;
    auto found = transfers_.find(task->second);
    // An upload's end is reported once, from its response.
    if (found == transfers_.end() || found->second.upload)
      return;
    if (found->second.state != Transfer::State::running)
      return;
    found->second.state = Transfer::State::completed;
    if (!completion.error)
      return;
    found->second.failed = true;
    file = found->second.file;
  }
  fileTransferServiceLogger().debug(
      kComponent,
      "DownloadDidFinish with error: " + completion.error->description + " for file: " + file.description());
  if (auto target = delegate())
    target->didFailDownload(BackendCallStatus::networkError("File download failed.", completion.error->code),
                            file);
}

void TheFileTransferService::cancelTask(const FileItem& file) {
  std::shared_ptr<TransferTask> task;
  Transfer snapshot;
  {
    std::lock_guard lock(mutex_);
    auto found = transfers_.find(file.id);
    if (found == transfers_.end() || !found->second.task) {
      std::cout << "The task was not created." << std::endl;
      return;
    }
    switch (found->second.state) {
      case Transfer::State::none:
      case Transfer::State::running:
        task = found->second.task;
        found->second.state = Transfer::State::cancelled;
        found->second.reported = true;
        snapshot = found->second;
        break;
      case Transfer::State::cancelled:
      case Transfer::State::completed:
        std::cout << "The task is completed or has been canceled." << std::endl;
        return;
    }
  }
  task->cancel();
  // The back end's cancel ends the task without a completion: the cancellation is reported here.
  const auto cancelled = BackendCallStatus::networkError("cancelled", kCancelledCode);
  auto target = delegate();
  if (!target)
    return;
  if (snapshot.upload) {
    if (snapshot.sessionID) {
      if (auto store = storage())
        store->removeSessionValue(*snapshot.sessionID, snapshot.file.name);
    }
    target->didFailUpload(cancelled, snapshot.file);
  } else {
    target->didFailDownload(cancelled, snapshot.file);
  }
}

// ---- deletion watchers ------------------------------------------------------------------------------------

void TheFileTransferService::watch(const FileItem& file, const std::filesystem::path& path) {
  std::weak_ptr<TheFileTransferService> weak = weak_from_this();
  const bool watching = watcher_.watch(file.id, path, [weak, file] {
    if (auto self = weak.lock()) {
      if (auto target = self->delegate())
        target->fileDidDisappear(file);
    }
  });
  if (!watching)
    fileTransferServiceLogger().error(kComponent, "Failed to open file descriptor for deletion monitoring.");
}

}  // namespace orvanta
