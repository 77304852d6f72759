#include "client/filetransfer/file_transfer_controller.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <any>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/framework/storage/the_storage_service.h"
#include "client/logging/logging.h"
#include "client/notifications/notifications_events.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using Kind = FileItemStatus::Kind;
using Feedback = FileTransferEffectsFeedbackEvent;

using test::eventually;

// Records what the loop asks of the service.
class RecordingService final : public ServiceBase, public FileTransferService {
 public:
  void setDelegate(std::weak_ptr<FileTransferServiceDelegate> value) override {
    std::lock_guard lock(mutex);
    delegate = value;
  }
  void startDownload(const FileItem& file) override { add("download " + file.name); }
  void uploadFile(const std::optional<std::string>& sessionID, const FileItem& file) override {
    add("upload " + file.name + " in " + sessionID.value_or("-"));
  }
  void cancelTask(const FileItem& file) override { add("cancel " + file.name); }
  std::optional<fs::path> findDownloadedFile(const std::string& serverFileName) override {
    std::lock_guard lock(mutex);
    if (auto found = received.find(serverFileName); found != received.end())
      return found->second;
    return std::nullopt;
  }
  fs::path downloadDirectory() override { return {}; }
  void deleteTransferredFiles() override {}
  void checkFileExists(const FileItem&) override {}
  bool localFileExists(const FileItem&) override { return false; }

  std::vector<std::string> calls() {
    std::lock_guard lock(mutex);
    return calls_;
  }

  std::mutex mutex;
  std::weak_ptr<FileTransferServiceDelegate> delegate;
  std::map<std::string, fs::path> received;

 private:
  void add(std::string call) {
    std::lock_guard lock(mutex);
    calls_.push_back(std::move(call));
  }
  std::vector<std::string> calls_;
};

// The notifications loop as the file-transfer loop reaches it: every question is kept for the test to answer.
class RecordingDispatch final : public EventDispatchService {
 public:
  void sendUserEvent(std::type_index, std::any) override {}
  void sendUserEventAsync(std::type_index, std::any, Completion) override {}
  void sendExternalEvent(std::type_index type, std::any event) override {
    sendExternalEventAsync(type, event, {});
  }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    if (type != typeid(NotificationsExternalEvent))
      return;
    std::lock_guard lock(mutex_);
    events_.push_back(std::any_cast<NotificationsExternalEvent>(std::move(event)));
  }
  std::vector<NotificationsExternalEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  template <typename Case>
  std::vector<Case> of() {
    std::vector<Case> found;
    for (const auto& event : events()) {
      if (auto item = std::get_if<Case>(&event.value))
        found.push_back(*item);
    }
    return found;
  }

 private:
  std::mutex mutex_;
  std::vector<NotificationsExternalEvent> events_;
};

FileTransferItem serverEntry(const std::string& name,
                             int64_t ts,
                             const std::string& type,
                             const std::string& who) {
  FileTransferItem item;
  item.timestamp = ts;
  item.value.mimetype = "text/plain";
  item.value.name = name;
  item.value.size = 4;
  item.value.uploadTime = ts;
  item.value.uploader = {who + "-id", who, type};
  return item;
}

FileItem withProgress(FileItem file, double progress) {
  file.status = FileItemStatus::ofProgress(progress);
  return file;
}

class FileTransferControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvanta-ftctl-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    storage_ = std::make_shared<TheStorageService>("appStorage.json", "sessionStorage.json",
                                                   TheStorageService::Options{dir_, {}});
    session_.sessionID = "S-1";
    session_.sessionConfig = SupportConfig{};
    session_.sessionConfig->sessionFeatures.fileTransfer = FileTransferPolicy::full;
    FileTransferController::Dependencies deps;
    deps.fileTransfer = service_;
    deps.sessionModel = [this] {
      std::lock_guard lock(mutex_);
      return std::optional<SessionModel>(session_);
    };
    deps.applicationModel = [this] {
      std::lock_guard lock(mutex_);
      return std::optional<ApplicationModel>(application_);
    };
    deps.storage = storage_;
    deps.eventDispatch = dispatch_;
    deps.localized = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    deps.briefLog = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      brief_.push_back(line);
    };
    deps.now = [] { return 1700000000.0; };
    controller_ = makeController<FileTransferController>(deps);
    controller_->start();
  }
  void TearDown() override {
    controller_->stop();
    controller_.reset();
    storage_.reset();
    fs::remove_all(dir_);
  }

  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (const auto& file : controller_->model().files)
      names.push_back(file.name + ":" + statusName(file.status.kind));
    return names;
  }
  static std::string statusName(Kind kind) {
    switch (kind) {
      case Kind::progress:
        return "progress";
      case Kind::error:
        return "error";
      case Kind::ready:
        return "ready";
      case Kind::done:
        return "done";
      case Kind::requestDownload:
        return "requestDownload";
      case Kind::canceled:
        return "canceled";
    }
    return "?";
  }
  std::vector<std::string> brief() {
    std::lock_guard lock(mutex_);
    return brief_;
  }
  bool hasBrief(const std::string& line) {
    return eventually([&] {
      auto lines = brief();
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }
  bool serviceCalled(const std::string& call) {
    return eventually([&] {
      auto calls = service_->calls();
      return std::find(calls.begin(), calls.end(), call) != calls.end();
    });
  }
  void setUnattended(bool value) {
    std::lock_guard lock(mutex_);
    application_.unattendedMode = value;
  }
  void setPolicy(FileTransferPolicy policy) {
    std::lock_guard lock(mutex_);
    session_.sessionConfig->sessionFeatures.fileTransfer = policy;
  }

  fs::path dir_;
  std::mutex mutex_;
  SessionModel session_;
  ApplicationModel application_;
  std::vector<std::string> brief_;
  std::shared_ptr<TheStorageService> storage_;
  std::shared_ptr<RecordingService> service_ = std::make_shared<RecordingService>();
  std::shared_ptr<RecordingDispatch> dispatch_ = std::make_shared<RecordingDispatch>();
  std::shared_ptr<FileTransferController> controller_;
  test::LogCapture log_;
};

TEST_F(FileTransferControllerTest, AnOfferAsksInTheNameOfTheFirstTechnicianAndAnAnswerDecides) {
  controller_->insertServerFileList({serverEntry("mine.txt", 1000, "host", "Me"),
                                     serverEntry("a.txt", 2000, "agent", "Tess"),
                                     serverEntry("b.txt", 3000, "agent", "Tom")});
  ASSERT_TRUE(eventually(
      [&] { return dispatch_->of<NotificationsExternalEvent::ConfirmFileDownload>().size() == 1; }));
  const auto question = dispatch_->of<NotificationsExternalEvent::ConfirmFileDownload>()[0];
  EXPECT_EQ(question.message, "Tess <DownloadFile>");
  ASSERT_EQ(question.files.size(), 2u);
  EXPECT_EQ(listed(),
            (std::vector<std::string>{"mine.txt:done", "a.txt:requestDownload", "b.txt:requestDownload"}));
  EXPECT_TRUE(hasBrief("<brieflog-file-transfer-requested>"));

  // Refused: the files leave the list, their keys are kept, and the next complete list marks them cancelled.
  question.callback(false, false);
  ASSERT_TRUE(eventually([&] { return listed() == std::vector<std::string>{"mine.txt:done"}; }));
  EXPECT_TRUE(hasBrief("<brieflog-file-transfer-rejected>"));
  EXPECT_EQ(storage_->sessionValue<std::vector<std::string>>("S-1", "cancelled_file_downloads"),
            (std::vector<std::string>{"a.txt1970-01-01 00:00:02 +0000", "b.txt1970-01-01 00:00:03 +0000"}));
  EXPECT_EQ(storage_->sessionValue<bool>("S-1", "always_allow_download_files"), std::nullopt);

  controller_->clearServerFileList();
  controller_->initiateServerFileList(
      {serverEntry("a.txt", 2000, "agent", "Tess"), serverEntry("c.txt", 4000, "agent", "Tess")});
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.txt:canceled", "c.txt:ready"}));
  EXPECT_TRUE(service_->calls().empty());
}

TEST_F(FileTransferControllerTest, AlwaysAllowStoresTheChoiceAndTakesTheOtherWaitingFilesAlong) {
  controller_->insertServerFileList({serverEntry("a.txt", 2000, "agent", "Tess")});
  controller_->insertServerFileList({serverEntry("b.txt", 3000, "agent", "Tess")});
  ASSERT_TRUE(eventually(
      [&] { return dispatch_->of<NotificationsExternalEvent::ConfirmFileDownload>().size() == 2; }));
  ASSERT_TRUE(eventually([&] { return listed().size() == 2; }));
  dispatch_->of<NotificationsExternalEvent::ConfirmFileDownload>()[0].callback(true, true);

  EXPECT_TRUE(serviceCalled("download a.txt"));
  EXPECT_TRUE(serviceCalled("download b.txt"));
  EXPECT_TRUE(hasBrief("<brieflog-file-transfer-accepted>"));
  EXPECT_EQ(dispatch_->of<NotificationsExternalEvent::CancelAllFileTransferNotifications>().size(), 1u);
  EXPECT_TRUE(
      eventually([&] { return storage_->sessionValue<bool>("S-1", "always_allow_download_files") == true; }));

  // Later offers of the session download without a question.
  controller_->insertServerFileList({serverEntry("c.txt", 4000, "agent", "Tess")});
  EXPECT_TRUE(serviceCalled("download c.txt"));
  EXPECT_EQ(dispatch_->of<NotificationsExternalEvent::ConfirmFileDownload>().size(), 2u);
}

TEST_F(FileTransferControllerTest, UnattendedOrSessionlessOffersAskNothing) {
  setUnattended(true);
  controller_->insertServerFileList({serverEntry("a.txt", 2000, "agent", "Tess")});
  EXPECT_TRUE(serviceCalled("download a.txt"));
  EXPECT_EQ(storage_->sessionValue<bool>("S-1", "always_allow_download_files"), std::nullopt);

  setUnattended(false);
  {
    std::lock_guard lock(mutex_);
    session_.sessionID.reset();
  }
  controller_->insertServerFileList({serverEntry("b.txt", 3000, "agent", "Tess")});
  EXPECT_TRUE(
      log_.waitFor("FileTransfer Controller", "Could not get session id when confirming files download"));
  EXPECT_TRUE(dispatch_->of<NotificationsExternalEvent::ConfirmFileDownload>().empty());
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.txt:requestDownload", "b.txt:requestDownload"}));
}

TEST_F(FileTransferControllerTest, PickedFilesAreScreenedAndSentOnlyWhereThePolicyLetsFilesLeave) {
  const fs::path ok = dir_ / "ok.txt";
  const fs::path bad = dir_ / "setup.EXE";
  std::ofstream(ok) << "x";
  std::ofstream(bad) << "x";
  {
    std::lock_guard lock(mutex_);
    session_.sessionData = SupportData{};
    session_.sessionData->config = SupportData::Config{};
    session_.sessionData->config->filetransfer = SupportData::Config::Filetransfer{"EXE, .bat;cmd"};
  }
  for (auto policy : {FileTransferPolicy::push, FileTransferPolicy::disabled}) {
    setPolicy(policy);
    controller_->dispatchEvent(FileTransferController::Event(
        FileTransferUserEvent{FileTransferUserEvent::UploadFilesFromURL{{ok}}}));
    controller_->dispatchEvent(FileTransferController::Event(
        FileTransferUserEvent{FileTransferUserEvent::UploadFiles{{FileItem{}}}}));
    EXPECT_TRUE(log_.waitForContaining("FileTransfer Controller", "the session's file-transfer policy is \"" +
                                                                      std::string(rawValue(policy)) + "\""));
    // Both requests are refused before the policy changes.
    ASSERT_TRUE(controller_->dispatchQueue().sync([] {}));
  }
  setPolicy(FileTransferPolicy::pull);
  controller_->dispatchEvent(FileTransferController::Event(
      FileTransferUserEvent{FileTransferUserEvent::UploadFilesFromURL{{ok, bad}}}));
  EXPECT_TRUE(serviceCalled("upload ok.txt in S-1"));
  ASSERT_TRUE(
      eventually([&] { return dispatch_->of<NotificationsExternalEvent::ShowBlockedFiles>().size() == 1; }));
  const auto notice = dispatch_->of<NotificationsExternalEvent::ShowBlockedFiles>()[0];
  EXPECT_EQ(notice.message, "<UploadSkippedFilesMessage>");
  ASSERT_EQ(notice.files.size(), 1u);
  EXPECT_EQ(notice.files[0].fileItem.name, "setup.EXE");
  EXPECT_EQ(service_->calls(), std::vector<std::string>{"upload ok.txt in S-1"});
  EXPECT_EQ(listed(), std::vector<std::string>{"ok.txt:ready"});
  EXPECT_TRUE(eventually([&] {
    return storage_->sessionValue<std::vector<std::string>>("S-1", "cancelled_file_downloads") ==
           std::vector<std::string>{"setup.EXE2023-11-14 22:13:20 +0000"};
  }));
}

TEST_F(FileTransferControllerTest, ServiceReportsMoveTheListAndACancelRemovesTheEntry) {
  controller_->initiateServerFileList(
      {serverEntry("report.pdf", 2000, "agent", "Tess"), serverEntry("x.pdf", 3000, "agent", "Tess")});
  auto files = controller_->model().files;
  ASSERT_EQ(files.size(), 2u);
  controller_->didUpdateDownloadProgress(files[0], 0.5);
  EXPECT_EQ(listed(), (std::vector<std::string>{"report.pdf:progress", "x.pdf:ready"}));
  // A download saved under a free name completes its row all the same.
  controller_->didFinishDownload("/downloads/report 2.pdf", files[0]);
  EXPECT_EQ(listed(), (std::vector<std::string>{"report 2.pdf:done", "x.pdf:ready"}));
  EXPECT_TRUE(hasBrief("<brieflog-file-downloaded> (report 2.pdf)"));
  controller_->didFailDownload(BackendCallStatus::networkError("x", 500), files[1]);
  EXPECT_EQ(listed(), (std::vector<std::string>{"report 2.pdf:done", "x.pdf:error"}));
  // A failed download is never written as received.
  for (const auto& line : brief())
    EXPECT_NE(line, "<brieflog-file-downloaded> (x.pdf)");

  controller_->dispatchEvent(FileTransferController::Event(
      FileTransferUserEvent{FileTransferUserEvent::CancelFileTransfer{files[1]}}));
  EXPECT_TRUE(serviceCalled("cancel x.pdf"));
  EXPECT_TRUE(eventually([&] { return listed() == std::vector<std::string>{"report 2.pdf:done"}; }));
  EXPECT_TRUE(hasBrief("<brieflog-file-transfer-rejected>"));

  controller_->dispatchEvent(
      FileTransferController::Event(FileTransferExternalEvent{FileTransferExternalEvent::EndAndCancel{}}));
  EXPECT_TRUE(eventually([&] {
    return dispatch_->of<NotificationsExternalEvent::CancelAllFileTransferNotifications>().size() == 1;
  }));
  EXPECT_TRUE(
      log_.waitFor("FileTransfer Controller", "Canceling all pending file transfer notification requests"));
}

// The person's own upload as the service lists it on the files channel, whichever comes first: the listing or
// the end of the upload. Once both are in, the list holds the file once, sent by the person, done, with the
// picked file as its local copy (the service keeps that path under the file's name). A listed upload that
// was not picked here has no local copy; a technician's file listed with it is offered, not merged.
TEST_F(FileTransferControllerTest, AListedOwnUploadMergesWithThePickedFile) {
  enum class Step { pick, progress, listOwn, listOwnAndOffer, finish };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> rows;  // name:status:type:sender:local copy
  };
  const std::string picked = "notes.txt:done:upload:<User>:" + (dir_ / "notes.txt").string();
  const Case cases[] = {
      {"listed before the upload ends", {Step::pick, Step::progress, Step::listOwn, Step::finish}, {picked}},
      {"listed after the upload ends", {Step::pick, Step::progress, Step::finish, Step::listOwn}, {picked}},
      {"listed while still ready", {Step::pick, Step::listOwn, Step::progress, Step::finish}, {picked}},
      {"listed with a technician's offer",
       {Step::pick, Step::progress, Step::listOwnAndOffer, Step::finish},
       {picked, "report.pdf:requestDownload:download:Tess:-"}},
      {"listed, not picked here", {Step::listOwn}, {"notes.txt:done:upload:<User>:-"}},
  };
  std::ofstream(dir_ / "notes.txt") << "four";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller_->clearServerFileList();
    storage_->removeSession("S-1");
    FileItem local;
    for (Step step : c.steps) {
      switch (step) {
        case Step::pick: {
          const auto uploads = service_->calls().size();
          controller_->dispatchEvent(FileTransferController::Event(
              FileTransferUserEvent{FileTransferUserEvent::UploadFilesFromURL{{dir_ / "notes.txt"}}}));
          ASSERT_TRUE(eventually([&] { return service_->calls().size() > uploads; }));
          ASSERT_EQ(controller_->model().files.size(), 1u);
          local = controller_->model().files[0];
          // What the service keeps when it starts an upload.
          storage_->setSessionValue("S-1", "notes.txt", (dir_ / "notes.txt").string());
          break;
        }
        case Step::progress:
          controller_->didUpdateUploadProgress(withProgress(local, 0.5), 0.5);
          break;
        case Step::listOwn:
          // The server's time of the entry falls in the second of the pick.
          controller_->insertServerFileList({serverEntry("notes.txt", 1700000000400, "host", "Customer")});
          break;
        case Step::listOwnAndOffer:
          controller_->insertServerFileList({serverEntry("notes.txt", 1700000000400, "host", "Customer"),
                                             serverEntry("report.pdf", 1700000000500, "agent", "Tess")});
          break;
        case Step::finish:
          controller_->didFinishUpload(local);
          break;
      }
    }
    std::vector<std::string> rows;
    ASSERT_TRUE(eventually([&] {
      rows.clear();
      for (const auto& file : controller_->model().files)
        rows.push_back(file.name + ":" + statusName(file.status.kind) + ":" +
                       (file.type == FileItem::FileType::upload ? "upload" : "download") + ":" +
                       file.uploader.name + ":" + (file.localFilePath ? file.localFilePath->string() : "-"));
      return rows == c.rows;
    })) << ::testing::PrintToString(rows);
  }
}

TEST(FileTransferControllerStatusTest, FailuresMapToTheirStatus) {
  FileItem local;
  local.localFilePath = "/x";
  const FileItem noPath;
  using S = BackendCallStatus;
  struct Case {
    S status;
    const FileItem* file;
    FileItemStatus upload;
    FileItemStatus download;
  } cases[] = {
      {S::networkError("too big", 400), &local,
       FileItemStatus::ofError(FileItemError::uploadRejected("too big")),
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadFailed))},
      {S::networkError("", 452), &local,
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::suspiciousRequest)),
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::suspiciousRequest))},
      {S::networkError("", -999), &local, FileItemStatus::of(Kind::canceled),
       FileItemStatus::of(Kind::canceled)},
      {S::networkError("Unknown", 500), &local,
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::uploadFailed)),
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadFailed))},
      {S::of(S::Kind::invalidSubscription), &local,
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::uploadFailed)),
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadFailed))},
      {S::networkError("resource exceeds maximum size", -1103), &local,
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::uploadFailed)),
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadTooLarge))},
      {S::networkError("The request timed out.", -1001), &local,
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::uploadFailed)),
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadFailed))},
      {S::networkError("too big", 400), &noPath, FileItemStatus::of(Kind::canceled),
       FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadFailed))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.description());
    EXPECT_EQ(FileTransferController::uploadFailureStatus(c.status, *c.file), c.upload);
    EXPECT_EQ(FileTransferController::downloadFailureStatus(c.status), c.download);
  }
}

TEST_F(FileTransferControllerTest, AFloodOfOffersAsksOnceAndIsLoggedOnce) {
  std::vector<FileTransferItem> offers;
  for (std::size_t i = 0; i < FileTransferModel::kMaximumWaitingOffers; ++i)
    offers.push_back(
        serverEntry("o" + std::to_string(i) + ".txt", 1000 + static_cast<int64_t>(i), "agent", "Tess"));
  controller_->insertServerFileList(offers);
  ASSERT_TRUE(eventually(
      [&] { return dispatch_->of<NotificationsExternalEvent::ConfirmFileDownload>().size() == 1; }));

  for (int round = 0; round < 3; ++round)
    controller_->insertServerFileList(
        {serverEntry("late" + std::to_string(round) + ".txt", 5000, "agent", "Tess"),
         serverEntry("later" + std::to_string(round) + ".txt", 5001, "agent", "Tess")});
  EXPECT_EQ(controller_->model().files.size(), FileTransferModel::kMaximumWaitingOffers);

  // A complete list longer than the list holds.
  std::vector<FileTransferItem> list;
  for (std::size_t i = 0; i < FileTransferModel::kMaximumServerFiles + 5; ++i)
    list.push_back(
        serverEntry("l" + std::to_string(i) + ".txt", 900000 - static_cast<int64_t>(i), "host", "Me"));
  controller_->clearServerFileList();
  controller_->initiateServerFileList(list);
  EXPECT_EQ(controller_->model().files.size(), FileTransferModel::kMaximumServerFiles);

  EXPECT_EQ(dispatch_->of<NotificationsExternalEvent::ConfirmFileDownload>().size(), 1u);
  // Every line written before this one has arrived once this one has.
  Logging::shared().logger().info("test", "end of flood");
  ASSERT_TRUE(log_.waitFor("test", "end of flood"));
  std::vector<std::string> refusals;
  for (const auto& entry : log_.entries()) {
    if (entry.message.find("Refused ") == 0)
      refusals.push_back(entry.message);
  }
  EXPECT_EQ(refusals,
            (std::vector<std::string>{"Refused 2 files from the server: at most 100 offered files wait "
                                      "for an answer"}));
}

}  // namespace
}  // namespace orvanta
