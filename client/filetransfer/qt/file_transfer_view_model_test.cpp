#include "client/filetransfer/qt/file_transfer_view_model.h"

#include <QCoreApplication>

#include <any>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/services/service_base.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Kind = FileItemStatus::Kind;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_filetransfer_qt_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class FakeLoop final : public ProvidesData<FileTransferModel> {
 public:
  FileTransferModel data() const override { return model_.get(); }
  Publisher<FileTransferModel> dataPublisher() const override { return model_.publisher(); }
  void publish(FileTransferModel model) {
    std::thread loop([&] { model_.set(model); });
    loop.join();
  }

 private:
  Published<FileTransferModel> model_;
};

class FakeControllerService final : public ServiceBase,
                                    public ControllerService,
                                    public DataProviderService,
                                    public EventDispatchService,
                                    public std::enable_shared_from_this<FakeControllerService> {
 public:
  std::shared_ptr<FakeLoop> loop = std::make_shared<FakeLoop>();
  std::vector<FileTransferUserEvent> sent;

  std::shared_ptr<EventDispatchService> eventDispatch() override { return shared_from_this(); }
  std::shared_ptr<DataProviderService> dataProvider() override { return shared_from_this(); }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }
  std::optional<AnyDataProvider> providerFor(std::type_index type, Request) override {
    if (type != typeid(FileTransferModel))
      return std::nullopt;
    return AnyDataProvider(std::static_pointer_cast<ProvidesData<FileTransferModel>>(loop));
  }
  void sendUserEvent(std::type_index, std::any event) override { record(std::move(event)); }
  void sendUserEventAsync(std::type_index, std::any event, Completion) override { record(std::move(event)); }
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendExternalEventAsync(std::type_index, std::any, Completion) override {}

 private:
  void record(std::any event) { sent.push_back(std::any_cast<FileTransferUserEvent>(std::move(event))); }
};

class FakeServices final : public Services {
 public:
  explicit FakeServices(std::shared_ptr<ControllerService> controller) : controller_(std::move(controller)) {}

 protected:
  std::shared_ptr<void> slot(std::size_t index) const override {
    return index == serviceSlotIndex<ControllerService>() ? controller_ : nullptr;
  }

 private:
  std::shared_ptr<ControllerService> controller_;
};

FileItem file(std::string name, Kind kind, FileItem::FileType type = FileItem::FileType::download) {
  FileItem item;
  item.id = newFileItemId();
  item.name = std::move(name);
  item.type = type;
  item.status = FileItemStatus::of(kind);
  return item;
}

std::vector<std::string> names(const std::vector<FileItem>& files) {
  std::vector<std::string> result;
  for (const auto& item : files)
    result.push_back(item.name);
  return result;
}

class FileTransferViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override { application(); }

  // Publishes a list and waits until the view model applied it.
  void publish(std::vector<FileItem> files) {
    const int before = applied_;
    controller_->loop->publish(FileTransferModel{std::move(files)});
    ASSERT_TRUE(processEventsUntil([&] { return applied_ > before; }));
  }

  std::shared_ptr<FakeControllerService> controller_ = std::make_shared<FakeControllerService>();
  std::shared_ptr<Services> services_ = std::make_shared<FakeServices>(controller_);
  int attention_ = 0;
  int applied_ = 0;
};

TEST_F(FileTransferViewModelTest, ShowsTransfersAndDrawsAttentionOnlyWhenTheListGrows) {
  FileTransferViewModel viewModel(services_, [this] { ++attention_; });
  QObject::connect(&viewModel, &FileTransferViewModel::filesChanged, [this] { ++applied_; });
  ASSERT_TRUE(processEventsUntil([&] { return applied_ == 1; }));  // the current, empty list
  EXPECT_EQ(attention_, 0);

  auto offered = file("offered.txt", Kind::requestDownload);
  auto sending = file("sending.txt", Kind::progress, FileItem::FileType::upload);
  publish({offered, sending});
  EXPECT_EQ(names(viewModel.files()), std::vector<std::string>{"sending.txt"});
  EXPECT_EQ(attention_, 1);

  // A status change of a shown file replaces the list without drawing attention.
  sending.status = FileItemStatus::of(Kind::done);
  publish({offered, sending});
  EXPECT_EQ(attention_, 1);

  // The user allowed the offer and it started: the list grows by one.
  offered.status = FileItemStatus::ofProgress(0);
  publish({offered, sending});
  EXPECT_EQ(names(viewModel.files()), (std::vector<std::string>{"offered.txt", "sending.txt"}));
  EXPECT_EQ(attention_, 2);

  // A refused file leaves the list.
  offered.status = FileItemStatus::of(Kind::canceled);
  publish({offered, sending});
  EXPECT_EQ(names(viewModel.files()), std::vector<std::string>{"sending.txt"});
  EXPECT_EQ(attention_, 2);
}

TEST_F(FileTransferViewModelTest, ReceivedFilesAreDoneDownloadsWithALocalCopy) {
  auto received = file("received.txt", Kind::done);
  received.localFilePath = "/downloads/received.txt";
  auto noCopy = file("no-copy.txt", Kind::done);
  auto sent = file("sent.txt", Kind::done, FileItem::FileType::upload);
  sent.localFilePath = "/home/sent.txt";
  auto running = file("running.txt", Kind::progress);
  running.localFilePath = "/downloads/running.txt";
  EXPECT_EQ(names(FileTransferViewModel::downloadedFiles({received, noCopy, sent, running})),
            std::vector<std::string>{"received.txt"});
}

TEST_F(FileTransferViewModelTest, RowRequestsReachTheLoopAndOnlyLocalFilesAreSent) {
  FileTransferViewModel viewModel(services_);
  QObject::connect(&viewModel, &FileTransferViewModel::filesChanged, [this] { ++applied_; });
  ASSERT_TRUE(processEventsUntil([&] { return applied_ == 1; }));
  auto ready = file("ready.txt", Kind::ready);
  publish({ready});

  viewModel.downloadFile(0);
  viewModel.retryUpload(0);
  viewModel.cancelFileTransfer(0);
  viewModel.downloadFile(1);  // no such row
  viewModel.uploadFilesFromURL({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl("https://example.com/x")});
  viewModel.uploadFilesFromURL({QUrl("https://example.com/y")});
  ASSERT_EQ(controller_->sent.size(), 4u);
  EXPECT_EQ(std::get<FileTransferUserEvent::DownloadFile>(controller_->sent[0].value).file.name, "ready.txt");
  EXPECT_EQ(std::get<FileTransferUserEvent::UploadFiles>(controller_->sent[1].value).files.size(), 1u);
  EXPECT_EQ(std::get<FileTransferUserEvent::CancelFileTransfer>(controller_->sent[2].value).file.name,
            "ready.txt");
  EXPECT_EQ(std::get<FileTransferUserEvent::UploadFilesFromURL>(controller_->sent[3].value).urls,
            std::vector<std::filesystem::path>{"/tmp/a b.txt"});
}

}  // namespace
}  // namespace orvanta
