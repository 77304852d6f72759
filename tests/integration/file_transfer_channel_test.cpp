// A technician's file on the road through the whole loop: offered on the session socket's "files" channel (the
// Node peer's session server), allowed or refused through the notifications loop (a recording stand-in),
// downloaded from the peer's HTTPS back end, and found again in the next complete list.

#include <stdlib.h>
#include <sys/xattr.h>

#include <any>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread_dispatch_queue.h"
#include "client/backend/http/backend_peer_fixture.h"
#include "client/backend/the_backend_service.h"
#include "client/filetransfer/file_transfer_controller.h"
#include "client/filetransfer/the_file_transfer_service.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/framework/text/localized.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/file_transfer_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/socket_service_delegate.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/peer/session_peer.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::socketio::Json;
using Kind = FileItemStatus::Kind;

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 20s) {
  return test::eventually(condition, timeout, std::chrono::milliseconds(20));
}

class ConnectedFlag final : public SocketServiceDelegate {
 public:
  void socketConnectionFailed(SocketDisconnectReason, bool) override {}
  void socketDisconnected(SocketDisconnectReason) override {}
  void socketTerminationStarted() override {}
  void socketTerminated() override {}
  void socketStateChanged(platform::socketio::SocketIoStatus status) override {
    if (status == platform::socketio::SocketIoStatus::connected)
      ++connections;
  }
  std::atomic<int> connections{0};
};

// The notifications loop as the file-transfer loop reaches it: the questions wait for the test's answer.
class Questions final : public EventDispatchService {
 public:
  void sendUserEvent(std::type_index, std::any) override {}
  void sendUserEventAsync(std::type_index, std::any, Completion) override {}
  void sendExternalEvent(std::type_index type, std::any event) override {
    sendExternalEventAsync(type, event, {});
  }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    if (type != typeid(NotificationsExternalEvent))
      return;
    auto value = std::any_cast<NotificationsExternalEvent>(std::move(event));
    if (auto* question = std::get_if<NotificationsExternalEvent::ConfirmFileDownload>(&value.value)) {
      std::lock_guard lock(mutex_);
      questions_.push_back(*question);
    }
  }
  // The n-th question (from 0), once it was asked.
  std::optional<NotificationsExternalEvent::ConfirmFileDownload> question(std::size_t n) {
    waitUntil([&] {
      std::lock_guard lock(mutex_);
      return questions_.size() > n;
    });
    std::lock_guard lock(mutex_);
    if (questions_.size() <= n)
      return std::nullopt;
    return questions_[n];
  }

 private:
  std::mutex mutex_;
  std::vector<NotificationsExternalEvent::ConfirmFileDownload> questions_;
};

Json entry(const std::string& name, int64_t ts) {
  return Json{{"ts", ts},
              {"value",
               {{"mimetype", "application/pdf"},
                {"name", name},
                {"size", 12},
                {"upload_time", ts},
                {"uploader", {{"id", "t-1"}, {"name", "Tess"}, {"type", "agent"}}}}}};
}

class FileTransferChannelPeerTest : public test::BackendPeerTest {
 protected:
  static void SetUpTestSuite() {
    BackendPeerTest::SetUpTestSuite();
    session_ = new test::SessionPeer();
    if (!session_->start()) {
      delete session_;
      session_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
    BackendPeerTest::TearDownTestSuite();
  }

  void SetUp() override {
    BackendPeerTest::SetUp();
    ASSERT_NE(session_, nullptr) << "the Node session peer did not start";
    std::string pattern = (fs::current_path() / "files-road-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::ofstream(root_ / "probe") << "x";
    if (::setxattr((root_ / "probe").c_str(), "user.probe", "1", 1, 0) != 0)
      GTEST_SKIP() << "the build tree's file system takes no user attributes";
    fs::create_directories(root_ / "storage");

    // The session socket with its channels.
    TheSocketService::Dependencies deps;
    deps.makeClient = [](platform::socketio::SocketIoOptions options) {
      return platform::socketio::SocketIoClient::create(std::move(options));
    };
    auto socketQueue = socketQueue_;
    deps.socketQueue = [socketQueue](std::function<void()> task) { socketQueue->async(std::move(task)); };
    auto mainQueue = mainQueue_;
    deps.mainQueue = [mainQueue](std::function<void()> task) { mainQueue->async(std::move(task)); };
    deps.scheduler = Scheduler::system();
    deps.nowMilliseconds = [] { return int64_t{1765000000000}; };
    deps.newConnectionId = [] { return std::string("WS-files"); };
    deps.session.dismissRetrySession = [] {};
    deps.session.endSession = [] {};
    deps.session.notify = [](NotificationsExternalEvent) {};
    socket_ = std::make_shared<TheSocketService>(std::move(deps));
    socket_->setDelegate(connected_);
    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(socket_));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models_); };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication_);
    };
    models_->providesSession = true;
    registry_ = TheServices::create(factories);
    session_->script({{"nsp", nsp_}});
    session_model_.sessionID = nsp_.substr(1);
    session_model_.sessionPin = "123456";
    session_model_.connectionInfo = SessionConnectionInfo{session_->url(), SessionPlatform::remoteSupport,
                                                          "HOST-TOKEN-files", "DEVICE-1"};
    SupportData data;
    data.meeting_start_time = 1764999999000;
    session_model_.sessionData = data;
    models_->session->set(session_model_);

    // The transfer service on the HTTPS back end, and the loop.
    backend_ = std::make_shared<TheBackendService>(
        makeCore(), TheBackendService::Dependencies{config_.get(), signer_.get(), "1", "1"});
    TheFileTransferService::Options options;
    options.backend = [this] { return backend_; };
    const std::string base = peer_->baseUrl();
    const std::string sessionID = session_model_.sessionID.value_or("");
    options.session = [base, sessionID] {
      return TheFileTransferService::SessionValues{sessionID, "123456", base, "client-1", "token-1"};
    };
    options.sharedSubdirectory = [this](std::string_view name) -> std::optional<fs::path> {
      return root_ / std::string(name);
    };
    files_ = std::make_shared<TheFileTransferService>(options);
    storage_ = std::make_shared<TheStorageService>("appStorage.json", "sessionStorage.json",
                                                   TheStorageService::Options{root_ / "storage", {}});
    FileTransferController::Dependencies loop;
    loop.channel = [this] { return communication_->channel<FileTransferChannel>(); };
    loop.fileTransfer = files_;
    loop.sessionModel = [this] { return std::optional<SessionModel>(session_model_); };
    loop.applicationModel = [] { return std::optional<ApplicationModel>(ApplicationModel{}); };
    loop.storage = storage_;
    loop.eventDispatch = questions_;
    loop.briefLog = [](const std::string&) {};
    controller_ = makeController<FileTransferController>(loop);
    controller_->start();

    socket_->start();
    ASSERT_TRUE(waitUntil([&] { return connected_->connections >= 1; }));
    communication_->subscribeChannels();
  }

  void TearDown() override {
    if (controller_)
      controller_->stop();
    controller_.reset();
    if (socket_)
      socket_->disconnectSocket();
    if (registry_)
      registry_->dispose();
    socketQueue_->stop();
    mainQueue_->stop();
    files_.reset();
    storage_.reset();
    std::error_code ignored;
    if (!root_.empty())
      fs::remove_all(root_, ignored);
  }

  // The loop's list as "name:status".
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (const auto& file : controller_->model().files) {
      static const char* kNames[] = {"progress", "error", "ready", "done", "requestDownload", "canceled"};
      names.push_back(file.name + ":" + kNames[static_cast<int>(file.status.kind)]);
    }
    return names;
  }
  void serve(const std::string& name, const std::string& text) {
    platform::net::HttpRequest request;
    request.method = "POST";
    request.url = peer_->process().url() + "/files/serve";
    request.body = nlohmann::json{{"name", name}, {"text", text}}.dump();
    auto done = std::make_shared<std::promise<void>>();
    auto call = platform::net::sendHttpRequest(std::move(request),
                                               [done](platform::net::HttpResponse) { done->set_value(); });
    done->get_future().wait_for(20s);
  }

  static inline test::SessionPeer* session_ = nullptr;
  std::string nsp_ = "/s-files-road";
  fs::path root_;
  SessionModel session_model_;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ThreadDispatchQueue> mainQueue_ = std::make_shared<ThreadDispatchQueue>("Main");
  std::shared_ptr<ConnectedFlag> connected_ = std::make_shared<ConnectedFlag>();
  std::shared_ptr<test::FakeDataModelService> models_ = std::make_shared<test::FakeDataModelService>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> socket_;
  std::shared_ptr<TheServices> registry_;
  std::shared_ptr<TheBackendService> backend_;
  std::shared_ptr<TheFileTransferService> files_;
  std::shared_ptr<TheStorageService> storage_;
  std::shared_ptr<Questions> questions_ = std::make_shared<Questions>();
  std::shared_ptr<FileTransferController> controller_;
};

TEST_F(FileTransferChannelPeerTest, AnAllowedOfferIsDownloadedAndARefusedOneComesBackCancelled) {
  serve("report.pdf", "the report");
  ASSERT_EQ(session_->emit(nsp_, "pub", Json::array({"files", {{"k1", entry("report.pdf", 1700000000123)}}})),
            1);
  auto first = questions_->question(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->message, "Tess " + localized("DownloadFile"));
  first->callback(true, false);
  ASSERT_TRUE(waitUntil([&] { return listed() == std::vector<std::string>{"report.pdf:done"}; }))
      << listed().size();
  const auto received = controller_->model().files[0].localFilePath;
  ASSERT_TRUE(received);
  std::ifstream in(*received);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the report");

  ASSERT_EQ(
      session_->emit(nsp_, "pub", Json::array({"files", {{"k2", entry("refused.txt", 1700000005000)}}})), 1);
  auto second = questions_->question(1);
  ASSERT_TRUE(second);
  second->callback(false, false);
  ASSERT_TRUE(waitUntil([&] { return listed() == std::vector<std::string>{"report.pdf:done"}; }));

  // The next complete list: the received file is found again by its marks, the refused one is cancelled.
  session_->script({{"nsp", nsp_},
                    {"subscribeAnswers",
                     {{"files", Json::array({nullptr,
                                             {{"options", {{"syncmode", "full"}}},
                                              {"sharedData",
                                               {{"k1", entry("report.pdf", 1700000000123)},
                                                {"k2", entry("refused.txt", 1700000005000)}}}}})}}}});
  communication_->subscribeChannels();
  EXPECT_TRUE(waitUntil([&] {
    return listed() == std::vector<std::string>{"report.pdf:done", "refused.txt:canceled"};
  })) << ::testing::PrintToString(listed());
}

}  // namespace
}  // namespace orvanta
