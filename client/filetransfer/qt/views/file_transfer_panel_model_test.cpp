#include "client/filetransfer/qt/views/file_transfer_panel_model.h"

#include <QGuiApplication>

#include <any>
#include <chrono>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "client/filetransfer/file_transfer_service.h"
#include "client/filetransfer/qt/views/file_transfer_rules.h"
#include "client/framework/observe/published.h"
#include "client/framework/qt/view_model_test_support.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/notifications/notifications_events.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

QGuiApplication& application() {
  static int argc = 3;
  static char name[] = "orvanta_filetransfer_views_qt_tests";
  static char platform[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
  static QGuiApplication* instance = new QGuiApplication(argc, argv);
  return *instance;
}

using test::processEventsUntilDone;

template <typename M>
using Source = test::PublishedSource<M>;

class Models final : public DataProviderService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index type, Request) override {
    if (type == typeid(FileTransferModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<FileTransferModel>>(files));
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (type == typeid(StateModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StateModel>>(state));
    return std::nullopt;
  }
  std::shared_ptr<Source<FileTransferModel>> files = std::make_shared<Source<FileTransferModel>>();
  std::shared_ptr<Source<SessionModel>> session = std::make_shared<Source<SessionModel>>();
  std::shared_ptr<Source<StateModel>> state = std::make_shared<Source<StateModel>>();
};

class Dispatch final : public EventDispatchService {
 public:
  void sendUserEvent(std::type_index, std::any event) override { sent.push_back(std::move(event)); }
  void sendUserEventAsync(std::type_index, std::any event, Completion) override {
    sent.push_back(std::move(event));
  }
  void sendExternalEvent(std::type_index, std::any event) override { external.push_back(std::move(event)); }
  void sendExternalEventAsync(std::type_index, std::any event, Completion) override {
    external.push_back(std::move(event));
  }
  std::vector<std::any> sent;
  std::vector<std::any> external;
};

using Controllers = test::TestControllers<Models, Dispatch>;

// Answers whether a received file is still there, and records the checks.
class Transfers final : public ServiceBase, public FileTransferService {
 public:
  void setDelegate(std::weak_ptr<FileTransferServiceDelegate>) override {}
  void startDownload(const FileItem&) override {}
  void uploadFile(const std::optional<std::string>&, const FileItem&) override {}
  void cancelTask(const FileItem&) override {}
  std::optional<std::filesystem::path> findDownloadedFile(const std::string&) override {
    return std::nullopt;
  }
  std::filesystem::path downloadDirectory() override { return "/tmp"; }
  void deleteTransferredFiles() override {}
  void checkFileExists(const FileItem& file) override { checked.push_back(file.name); }
  bool localFileExists(const FileItem&) override { return exists; }
  bool exists = false;
  std::vector<std::string> checked;
};

FileItem item(std::string name, FileItem::FileType type, FileItemStatus status) {
  FileItem file;
  file.id = name;
  file.name = std::move(name);
  file.type = type;
  file.status = status;
  file.size = 10'000'000;
  file.uploader.name = "Anna";
  return file;
}

class FileTransferPanelModelTest : public testing::Test {
 protected:
  FileTransferPanelModelTest() {
    application();
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] { return ServiceEntry<ControllerService>::of(controllers); };
    factories.slot<FileTransferService>() = [this] {
      return ServiceEntry<FileTransferService>::of(transfers);
    };
    services = TheServices::create(factories);
  }
  ~FileTransferPanelModelTest() override { services->dispose(); }

  void publish(FileTransferPanelModel& model, std::vector<FileItem> files) {
    const auto expected = FileTransferViewModel::visibleFiles(FileTransferModel{files}).size();
    controllers->models->files->model.set(FileTransferModel{std::move(files)});
    ASSERT_TRUE(processEventsUntilDone([&] { return model.count() == static_cast<int>(expected); }));
  }

  template <typename E, typename Case>
  std::vector<Case> userEvents() const {
    std::vector<Case> events;
    for (const auto& event : controllers->dispatch->sent) {
      if (const auto* typed = std::any_cast<E>(&event))
        if (const auto* value = std::get_if<Case>(&typed->value))
          events.push_back(*value);
    }
    return events;
  }

  std::shared_ptr<Controllers> controllers = std::make_shared<Controllers>();
  std::shared_ptr<Transfers> transfers = std::make_shared<Transfers>();
  std::shared_ptr<TheServices> services;
};

TEST_F(FileTransferPanelModelTest, RowsDescribeEachStateAndTheirButtonsSendTheRowsEvents) {
  FileTransferPanelModel model(services, nullptr);
  using S = FileItemStatus;
  publish(model, {item("offered.zip", FileItem::FileType::download, S::of(S::Kind::requestDownload)),
                  item("moving.bin", FileItem::FileType::download, S::ofProgress(0.5)),
                  item("mine.txt", FileItem::FileType::upload,
                       S::ofError(FileItemError::of(FileItemError::Kind::uploadFailed)))});
  ASSERT_EQ(model.count(), 2);
  const auto moving = model.files()[0].toMap();
  EXPECT_EQ(moving["name"].toString(), "moving.bin");
  EXPECT_DOUBLE_EQ(moving["progress"].toDouble(), 0.5);
  EXPECT_EQ(moving["buttons"].toList().size(), 1);
  EXPECT_EQ(moving["buttons"].toList()[0].toMap()["kind"].toString(), "cancel");
  const auto failed = model.files()[1].toMap();
  EXPECT_TRUE(failed["statusDanger"].toBool());
  EXPECT_EQ(failed["buttons"].toList()[0].toMap()["kind"].toString(), "startUpload");

  model.cancelFileTransfer(0);
  model.retryUpload(1);
  model.downloadFile(7);  // no such row: nothing is sent
  ASSERT_EQ((userEvents<FileTransferUserEvent, FileTransferUserEvent::CancelFileTransfer>().size()), 1u);
  EXPECT_EQ((userEvents<FileTransferUserEvent, FileTransferUserEvent::CancelFileTransfer>()[0].file.name),
            "moving.bin");
  const auto uploads = userEvents<FileTransferUserEvent, FileTransferUserEvent::UploadFiles>();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].files.size(), 1u);
  EXPECT_EQ(controllers->dispatch->sent.size(), 2u);
}

// A right-to-left override would show "invoice<U+202E>fdp.sh" as "invoicehs.pdf"; the row and the download
// question show it replaced, while the loop still gets the file under its own name.
TEST_F(FileTransferPanelModelTest, NamesAreShownWithoutCharactersThatMakeThemReadAsOthers) {
  FileTransferPanelModel model(services, nullptr);
  const std::string spoofed = "invoice\u202Efdp.sh";
  const auto offered =
      item(spoofed, FileItem::FileType::download, FileItemStatus::of(FileItemStatus::Kind::requestDownload));
  publish(model, {item("moving.bin", FileItem::FileType::download, FileItemStatus::ofProgress(0.5)),
                  item(spoofed, FileItem::FileType::download, FileItemStatus::ofProgress(0.25))});
  ASSERT_EQ(model.count(), 2);
  EXPECT_EQ(model.files()[1].toMap()["name"].toString(), "invoice_fdp.sh");
  model.cancelFileTransfer(1);
  const auto cancels = userEvents<FileTransferUserEvent, FileTransferUserEvent::CancelFileTransfer>();
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0].file.name, spoofed);

  const auto rows = FileTransferRules::downloadDialogFiles({offered});
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].toMap()["name"].toString(), "invoice_fdp.sh");
}

TEST_F(FileTransferPanelModelTest, OpeningAFileThatIsGoneTellsTheLoopAndTheUserAndOpensNothing) {
  FileTransferPanelModel model(services, nullptr);
  auto done =
      item("report.pdf", FileItem::FileType::download, FileItemStatus::of(FileItemStatus::Kind::done));
  done.localFilePath = "/nonexistent/report.pdf";
  publish(model, {done});
  transfers->exists = false;
  model.open(0);
  model.reveal(0);
  EXPECT_EQ(transfers->checked, (std::vector<std::string>{"report.pdf", "report.pdf"}));
  ASSERT_EQ(controllers->dispatch->external.size(), 2u);
  const auto* notice = std::any_cast<NotificationsExternalEvent>(&controllers->dispatch->external[0]);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(std::holds_alternative<NotificationsExternalEvent::Confirm>(notice->value));
}

TEST_F(FileTransferPanelModelTest, UploadingNeedsAPullPolicyAndARunningStream) {
  FileTransferPanelModel model(services, nullptr);
  EXPECT_FALSE(model.uploadEnabled());
  SessionModel session;
  session.sessionConfig.emplace();
  session.sessionConfig->sessionFeatures.fileTransfer = FileTransferPolicy::full;
  controllers->models->session->model.set(session);
  ASSERT_TRUE(processEventsUntilDone([&] { return model.uploadEnabled(); }));
  controllers->models->state->model.set(StateModel{true, true});
  ASSERT_TRUE(processEventsUntilDone([&] { return model.sessionPaused(); }));
  EXPECT_FALSE(model.uploadEnabled());

  // Chosen files go as one request; a cancelled choice sends nothing.
  model.setFileChooser([](auto done) { done(QList<QUrl>{}); });
  model.chooseFiles();
  model.setFileChooser([](auto done) {
    done(QList<QUrl>{QUrl::fromLocalFile("/tmp/a"), QUrl::fromLocalFile("/tmp/b"), QUrl("https://x/")});
  });
  model.chooseFiles();
  ASSERT_TRUE(processEventsUntilDone([&] { return !controllers->dispatch->sent.empty(); }));
  const auto requests = userEvents<FileTransferUserEvent, FileTransferUserEvent::UploadFilesFromURL>();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].urls.size(), 2u);
}

// A desktop without a file chooser (none on the bus, or one that fails) gets the toolkit's dialog from the
// panel; a chooser the user cancelled gets nothing more. The dialog's choice then goes as one request.
TEST_F(FileTransferPanelModelTest, WithoutADesktopChooserThePanelShowsTheToolkitDialog) {
  FileTransferPanelModel model(services, nullptr);
  int dialogs = 0;
  QObject::connect(&model, &FileTransferPanelModel::fileDialogRequested, [&] { ++dialogs; });
  model.setFileChooser([](auto done) { done(QList<QUrl>{}); });
  model.chooseFiles();
  model.setFileChooser([](auto done) { done(std::nullopt); });
  model.chooseFiles();
  ASSERT_TRUE(processEventsUntilDone([&] { return dialogs > 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(controllers->dispatch->sent.empty());
  EXPECT_TRUE(model.homeFolder().isLocalFile());

  model.uploadFilesFromURL(QVariantList{QUrl::fromLocalFile("/tmp/a"), QUrl::fromLocalFile("/tmp/b")});
  ASSERT_TRUE(processEventsUntilDone([&] { return !controllers->dispatch->sent.empty(); }));
  const auto requests = userEvents<FileTransferUserEvent, FileTransferUserEvent::UploadFilesFromURL>();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].urls.size(), 2u);
}

}  // namespace
}  // namespace orvanta
