// The file-transfer service against the Node peer's HTTPS back end (tests/peer/routes/files.js): uploads as
// the server receives them, the answers' outcomes, and downloads placed in the session's folder.

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "client/backend/http/backend_peer_fixture.h"
#include "client/backend/the_backend_service.h"
#include "client/filetransfer/download_folder.h"
#include "client/filetransfer/file_transfer_controller.h"
#include "client/filetransfer/the_file_transfer_service.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = FileItemStatus::Kind;

// Every report, and the status the loop gives the file for it.
class StatusDelegate final : public FileTransferServiceDelegate {
 public:
  struct Report {
    std::string call;
    FileItem file;
    FileItemStatus status;
    fs::path destination;
  };

  void didUpdateDownloadProgress(const FileItem& file, double p) override {
    add({"progress", file, FileItemStatus::ofProgress(p), {}});
  }
  void didUpdateUploadProgress(const FileItem& file, double p) override {
    add({"progress", file, FileItemStatus::ofProgress(p), {}});
  }
  void didFinishUpload(const FileItem& file) override {
    add({"end", file, FileItemStatus::of(Kind::done), {}});
  }
  void didFailUpload(const BackendCallStatus& status, const FileItem& file) override {
    add({"end", file, FileTransferController::uploadFailureStatus(status, file), {}});
  }
  void didFinishDownload(const fs::path& destination, const FileItem& file) override {
    add({"end", file, FileItemStatus::of(Kind::done), destination});
  }
  void didFailDownload(const BackendCallStatus& status, const FileItem& file) override {
    add({"end", file, FileTransferController::downloadFailureStatus(status), {}});
  }
  void fileDidDisappear(const FileItem& file) override {
    add({"gone",
         file,
         FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::fileDoesNotExist)),
         {}});
  }

  // The reports of "end" for the file, once there is one.
  std::vector<Report> ends(const std::string& fileId, std::chrono::milliseconds timeout = 30s) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return !endsLocked(fileId).empty(); });
    return endsLocked(fileId);
  }

 private:
  std::vector<Report> endsLocked(const std::string& fileId) const {
    std::vector<Report> found;
    for (const auto& report : reports_)
      if (report.call == "end" && report.file.id == fileId)
        found.push_back(report);
    return found;
  }
  void add(Report report) {
    {
      std::lock_guard lock(mutex_);
      reports_.push_back(std::move(report));
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Report> reports_;
};

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The attribute as `getfattr` prints it, when the tool is installed; else as the system call reads it.
std::optional<std::string> attribute(const fs::path& file, const std::string& name) {
  if (std::system("command -v getfattr >/dev/null 2>&1") == 0) {
    const std::string command =
        "getfattr --only-values -n " + name + " -- '" + file.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
      return std::nullopt;
    std::string value;
    std::array<char, 256> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
      value.append(buffer.data(), n);
    return ::pclose(pipe) == 0 ? std::optional<std::string>(value) : std::nullopt;
  }
  return DownloadFolder::readAttribute(file, name.c_str());
}

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class FileTransferPeerTest : public test::BackendPeerTest {
 protected:
  void SetUp() override {
    BackendPeerTest::SetUp();
    control("POST", "/files/reset", "{}");
    std::string pattern = (fs::current_path() / "files-peer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::ofstream(root_ / "probe") << "x";
    if (::setxattr((root_ / "probe").c_str(), "user.probe", "1", 1, 0) != 0)
      GTEST_SKIP() << "the build tree's file system takes no user attributes";
    backend_ = std::make_shared<TheBackendService>(
        makeCore(), TheBackendService::Dependencies{config_.get(), signer_.get(), "1", "1"});
    TheFileTransferService::Options options;
    options.backend = [this] { return backend_; };
    options.session = [] {
      return TheFileTransferService::SessionValues{"S-1", "123456", peer_->baseUrl(), "client-1", "token-1"};
    };
    options.sharedSubdirectory = [this](std::string_view name) -> std::optional<fs::path> {
      return root_ / std::string(name);
    };
    service_ = std::make_shared<TheFileTransferService>(options);
    service_->setDelegate(delegate_);
  }
  void TearDown() override {
    service_.reset();
    backend_.reset();
    std::error_code ignored;
    if (!root_.empty())
      fs::remove_all(root_, ignored);
  }

  std::string control(const std::string& method, const std::string& path, std::string body) {
    platform::net::HttpRequest request;
    request.method = method;
    request.url = peer_->process().url() + path;
    request.body = std::move(body);
    auto answer = std::make_shared<std::promise<std::string>>();
    auto future = answer->get_future();
    auto call = platform::net::sendHttpRequest(
        std::move(request), [answer](platform::net::HttpResponse r) { answer->set_value(r.body); });
    if (future.wait_for(20s) != std::future_status::ready)
      return {};
    return future.get();
  }
  nlohmann::json requests() {
    return nlohmann::json::parse(control("GET", "/files/requests", ""), nullptr, false);
  }

  FileItem localFile(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
    FileItem file;
    file.id = newFileItemId();
    file.name = name;
    file.type = FileItem::FileType::upload;
    file.size = static_cast<int64_t>(bytes.size());
    file.localFilePath = root_ / name;
    return file;
  }
  FileItem offered(const std::string& serverName) {
    FileItem file;
    file.id = newFileItemId();
    file.name = serverName;
    file.serverName = serverName;
    file.type = FileItem::FileType::download;
    return file;
  }
  fs::path folder() const { return root_ / "VerevodOrorar S-1"; }

  fs::path root_;
  std::shared_ptr<TheBackendService> backend_;
  std::shared_ptr<StatusDelegate> delegate_ = std::make_shared<StatusDelegate>();
  std::shared_ptr<TheFileTransferService> service_;
};

TEST_F(FileTransferPeerTest, UploadsArriveAsTheExactFormAndEachAnswerEndsOnce) {
  struct Case {
    int status;
    std::string body;
    FileItemStatus expected;
  } cases[] = {
      {200, "{\"ok\":true}", FileItemStatus::of(Kind::done)},
      {400, "too big", FileItemStatus::ofError(FileItemError::uploadRejected("too big"))},
      {452, "", FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::suspiciousRequest))},
      {500, "", FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::uploadFailed))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    control("POST", "/files/reset", "{}");
    control("POST", "/files/script", nlohmann::json{{"status", c.status}, {"body", c.body}}.dump());
    const auto file = localFile("a\"b.txt", "line one\r\nline two\0three");
    service_->uploadFile("S-1", file);
    const auto ends = delegate_->ends(file.id);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].status, c.expected);

    const auto received = requests();
    ASSERT_EQ(received.size(), 1u);
    const std::string boundary = "Boundary-" + file.id;
    const std::string part = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"";
    const std::string expected =
        part + "session_id\"\r\n\r\n123456\r\n" + part + "client_id\"\r\n\r\nclient-1\r\n" + part +
        "reconnect_token\"\r\n\r\ntoken-1\r\n" + part +
        "file\"; filename=\"a%22b.txt\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
        readAll(root_ / "a\"b.txt") + "\r\n--" + boundary + "--\r\n";
    const auto body = base64Decode(received[0]["body"].get<std::string>());
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), expected);
    EXPECT_EQ(test::header(received[0], "file-id"), file.id);
    EXPECT_EQ(test::header(received[0], "Content-Type"), "multipart/form-data; boundary=" + boundary);
    EXPECT_TRUE(received[0]["tls"].get<bool>());
  }
}

TEST_F(FileTransferPeerTest, ACancelledUploadEndsCancelled) {
  control("POST", "/files/script",
          nlohmann::json{{"status", 200}, {"body", "late"}, {"delayMs", 3000}}.dump());
  const auto file = localFile("slow.bin", std::string(4096, 'x'));
  service_->uploadFile("S-1", file);
  // Wait until the server has the request, then cancel while it holds the answer back.
  test::eventually([&] { return !requests().empty(); }, 4s, 20ms);
  service_->cancelTask(file);
  const auto ends = delegate_->ends(file.id);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].status, FileItemStatus::of(Kind::canceled));
  // Past the server's held-back answer (3 s), which must not end the upload a second time; nothing on this
  // side tells when that answer came and went.
  std::this_thread::sleep_for(3500ms);
  EXPECT_EQ(delegate_->ends(file.id, 0ms).size(), 1u);
}

TEST_F(FileTransferPeerTest, DownloadsLandInsideThePrivateFolderUnderFreeNamesWithBothMarks) {
  fs::create_directories(folder());
  ::chmod(folder().c_str(), 0700);
  std::ofstream(folder() / "report.pdf") << "old";
  std::ofstream(folder() / "report 1.pdf") << "old";
  std::ofstream(folder() / "notes") << "old";
  struct Case {
    std::string server;
    std::string landed;
  } cases[] = {{"report.pdf", "report 2.pdf"},
               {"notes", "notes 1."},
               {"..%2F..%2Fx", "..%2F..%2Fx"},
               {"", "download"},
               {"line\nfeed.txt", "line_feed.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    control("POST", "/files/serve",
            nlohmann::json{{"name", c.server}, {"text", "content of " + c.server}}.dump());
    const auto file = offered(c.server);
    service_->startDownload(file);
    const auto ends = delegate_->ends(file.id);
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_EQ(ends[0].status, FileItemStatus::of(Kind::done));
    EXPECT_EQ(ends[0].destination, folder() / c.landed);
    EXPECT_EQ(readAll(folder() / c.landed), "content of " + c.server);
    EXPECT_EQ(attribute(folder() / c.landed, "user.serverFileName"), c.server);
    EXPECT_EQ(attribute(folder() / c.landed, "user.sessionID"), "S-1");
    EXPECT_EQ(modeOf(folder() / c.landed), 0600u);
  }
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_FALSE(fs::exists(root_ / "x"));
  // Every name went to the server as one encoded path segment, with the session's parts before it.
  for (const auto& request : requests())
    EXPECT_EQ(request["url"].get<std::string>().rfind("/api/downloadFile/client-1/token-1/123456/", 0), 0u)
        << request["url"];

  // A file the server does not have fails, and so does a name of two dots, which no address can carry (the
  // network layer resolves a dot segment, encoded or not): nothing is written for either.
  for (const std::string name : {"missing.txt", ".."}) {
    control("POST", "/files/serve", nlohmann::json{{"name", ".."}, {"text", "dots"}}.dump());
    const auto missing = offered(name);
    service_->startDownload(missing);
    const auto ends = delegate_->ends(missing.id);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].status,
              FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadFailed)));
  }
  EXPECT_FALSE(fs::exists(folder() / "missing.txt"));
  EXPECT_FALSE(fs::exists(folder() / "download 1."));
}

}  // namespace
}  // namespace orvanta
