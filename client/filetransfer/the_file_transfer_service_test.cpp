#include "client/filetransfer/the_file_transfer_service.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/backend/fake_backend_service.h"
#include "client/filetransfer/download_folder.h"
#include "client/filetransfer/multipart_form.h"
#include "client/filetransfer/received_file_name.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

class FakeTask final : public TransferTask {
 public:
  explicit FakeTask(uint64_t id) : id_(id) {}
  uint64_t identifier() const override { return id_; }
  void start() override { ++starts; }
  void cancel() override { ++cancels; }
  int starts = 0;
  int cancels = 0;

 private:
  uint64_t id_;
};

// A back end whose tasks are recorded; the test plays the network by sending on the four publishers and
// answering uploads.
class TaskBackend final : public FakeBackendService {
 public:
  struct Upload {
    UploadRequest request;
    std::string body;
    UploadCompletion completion;
    std::shared_ptr<FakeTask> task;
  };

  std::shared_ptr<TransferTask> downloadTask(const std::string& url, DownloadLimits bounds) override {
    auto task = std::make_shared<FakeTask>(++nextId);
    downloads.emplace_back(url, task);
    limits.push_back(bounds);
    return task;
  }
  std::shared_ptr<TransferTask> uploadTask(UploadRequest request,
                                           std::string body,
                                           UploadCompletion completion) override {
    auto task = std::make_shared<FakeTask>(++nextId);
    uploads.push_back({std::move(request), std::move(body), std::move(completion), task});
    return task;
  }

  uint64_t nextId = 100;
  std::vector<std::pair<std::string, std::shared_ptr<FakeTask>>> downloads;
  std::vector<DownloadLimits> limits;  // of each download, in order
  std::vector<Upload> uploads;
};

// Every report, as text, in order.
class RecordingDelegate final : public FileTransferServiceDelegate {
 public:
  void didUpdateDownloadProgress(const FileItem& file, double p) override {
    add("down " + file.name + " " + num(p));
  }
  void didUpdateUploadProgress(const FileItem& file, double p) override {
    add("up " + file.name + " " + num(p));
  }
  void didFinishUpload(const FileItem& file) override { add("uploaded " + file.name); }
  void didFailUpload(const BackendCallStatus& status, const FileItem& file) override {
    add("upload failed " + file.name + " " + status.description());
  }
  void didFinishDownload(const fs::path& destination, const FileItem& file) override {
    add("downloaded " + file.name + " -> " + destination.filename().string());
  }
  void didFailDownload(const BackendCallStatus& status, const FileItem& file) override {
    add("download failed " + file.name + " " + status.description());
  }
  void fileDidDisappear(const FileItem& file) override { add("gone " + file.name); }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  bool waitFor(const std::string& call, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout,
                             [&] { return std::find(calls_.begin(), calls_.end(), call) != calls_.end(); });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  static std::string num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  void add(std::string call) {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
    }
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
};

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

FileItem download(const std::string& serverName, std::optional<int64_t> size = 4) {
  FileItem file;
  file.id = newFileItemId();
  file.name = serverName;
  file.serverName = serverName;
  file.size = size;
  file.type = FileItem::FileType::download;
  file.status = FileItemStatus::of(FileItemStatus::Kind::ready);
  return file;
}

// Folders live in the build tree, whose file system takes user attributes where /tmp may not.
class FileTransferServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::current_path() / "ft-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "incoming");
    // Probe: a file system without user attributes cannot hold received files.
    writeFile(root_ / "probe", "x");
    if (::setxattr((root_ / "probe").c_str(), "user.probe", "1", 1, 0) != 0)
      GTEST_SKIP() << "the build tree's file system takes no user attributes";
    TheFileTransferService::Options options;
    options.backend = [this] { return backend_; };
    options.session = [this] { return values_; };
    options.sharedSubdirectory = [this](std::string_view name) -> std::optional<fs::path> {
      return root_ / std::string(name);
    };
    options.now = [this] { return clock_; };
    service_ = std::make_shared<TheFileTransferService>(options);
    service_->setDelegate(delegate_);
  }
  void TearDown() override {
    service_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Plays a download to its end: the bytes arrive in a temporary file that exists only during the report.
  void finish(uint64_t task, const std::string& bytes) {
    const fs::path temporary = root_ / "incoming" / ("t" + std::to_string(task));
    writeFile(temporary, bytes);
    backend_->downloadCompletion.send({task, temporary.string()});
    fs::remove(temporary);
    backend_->uploadCompletion.send({task, std::nullopt});
  }

  fs::path folder() const { return root_ / "VerevodOrorar S-1"; }

  fs::path root_;
  std::shared_ptr<TaskBackend> backend_ = std::make_shared<TaskBackend>();
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  TheFileTransferService::SessionValues values_{"S-1", "123456", "https://h.example/api", "client 1",
                                                "tok/en"};
  std::chrono::steady_clock::time_point clock_{};
  std::shared_ptr<TheFileTransferService> service_;
};

TEST(MultipartFormTest, TheFileNameCannotLeaveItsQuotesAndFieldsCannotBreakLines) {
  auto form = MultipartForm::make("ID-1", {{"session_id", "42"}}, "a\"b\r\n.txt");
  ASSERT_TRUE(form);
  EXPECT_EQ(
      form->head(),
      "--Boundary-ID-1\r\nContent-Disposition: form-data; name=\"session_id\"\r\n\r\n42\r\n"
      "--Boundary-ID-1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a%22b%0D%0A.txt\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n");
  EXPECT_EQ(form->tail(), "\r\n--Boundary-ID-1--\r\n");
  EXPECT_FALSE(MultipartForm::make("ID-1", {{"client_id", "x\r\nContent-Type: evil"}}, "a"));
  EXPECT_FALSE(MultipartForm::make("ID-1", {{"token", "x\ny"}}, "a"));
}

TEST(ReceivedFileNameTest, ServerNamesBecomePlainNamesAndCollisionsCountUp) {
  struct Case {
    std::string server;
    std::string plain;
  } cases[] = {{"report.pdf", "report.pdf"},
               {"../../x", ".._.._x"},
               {"..%2F..%2Fx", "..%2F..%2Fx"},
               {"..", "download"},
               {".", "download"},
               {"", "download"},
               {"line\nfeed", "line_feed"},
               {std::string("nul\0x", 5), "nul_x"},
               // Characters that make a name read as another: a right-to-left override, a zero-width
               // space, a byte-order mark, a C1 control.
               {"invoice\u202Efdp.sh", "invoice_fdp.sh"},
               {"a\u200Bb\u2066c\uFEFFd", "a_b_c_d"},
               {"x\u0085y", "x_y"},
               // Ordinary letters of other scripts stay.
               {"r\u00E9sum\u00E9 \u65E5\u672C.txt", "r\u00E9sum\u00E9 \u65E5\u672C.txt"},
               // Bytes that are no UTF-8: a stray continuation byte, an overlong slash, a surrogate, a cut
               // sequence.
               {"a\x80"
                "b",
                "a_b"},
               {"\xC0\xAF"
                "etc",
                "__etc"},
               {"\xED\xA0\x80x", "___x"},
               {"end\xE2\x82", "end__"}};
  for (const auto& c : cases)
    EXPECT_EQ(ReceivedFileName::plain(c.server), c.plain) << c.server;
  EXPECT_EQ(ReceivedFileName::plain(std::string(300, 'a')).size(), 255u);
  // A two-byte character at the cut is dropped whole.
  EXPECT_EQ(ReceivedFileName::plain(std::string(254, 'a') + "\xC3\xA9"), std::string(254, 'a'));
  // A stray byte before a long run of continuation bytes still leaves a name.
  EXPECT_EQ(ReceivedFileName::plain("\xFF" + std::string(300, '\x80')), std::string(255, '_'));
  EXPECT_EQ(ReceivedFileName::shown("tab\there/x"), "tab_here/x");

  EXPECT_EQ(ReceivedFileName::candidate("report.pdf", 0), "report.pdf");
  EXPECT_EQ(ReceivedFileName::candidate("report.pdf", 2), "report 2.pdf");
  EXPECT_EQ(ReceivedFileName::candidate("notes", 1), "notes 1.");
  EXPECT_EQ(ReceivedFileName::candidate(".bashrc", 1), ".bashrc 1.");
  EXPECT_LE(ReceivedFileName::candidate(std::string(255, 'a'), 7).size(), 255u);
}

TEST_F(FileTransferServiceTest, AnUploadSendsTheExactFormAndEachAnswerIsReportedOnce) {
  writeFile(root_ / "a\"b.txt", "hello");
  struct Case {
    std::optional<std::string> answer;
    BackendCallStatus status;
    int http;
    std::string report;
  } cases[] = {
      {"{}", BackendCallStatus::of(BackendCallStatus::Kind::success), 200, "uploaded a\"b.txt"},
      {"too big", statusFromHttpStatus(400), 400,
       R"(upload failed a"b.txt networkError(reason: "too big", httpCode: 400))"},
      {"", statusFromHttpStatus(500), 500,
       R"(upload failed a"b.txt networkError(reason: "Unknown", httpCode: 500))"},
      {"", statusFromHttpStatus(400), 400, "upload failed a\"b.txt invalidSubscription"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    FileItem file;
    file.id = newFileItemId();
    file.name = "a\"b.txt";
    file.type = FileItem::FileType::upload;
    file.localFilePath = root_ / "a\"b.txt";
    delegate_->clear();
    backend_->uploads.clear();
    service_->uploadFile("S-1", file);
    ASSERT_EQ(backend_->uploads.size(), 1u);
    const auto& upload = backend_->uploads[0];
    EXPECT_EQ(upload.request.url, "https://h.example/api/uploadFile");
    EXPECT_EQ(upload.task->starts, 1);
    const std::string boundary = "Boundary-" + file.id;
    EXPECT_EQ(upload.request.headers,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Content-Type", "multipart/form-data; boundary=" + boundary}, {"file-id", file.id}}));
    const std::string part = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"";
    // The file's bytes are read as they are sent: the request names the file between the form's two ends.
    ASSERT_TRUE(upload.request.fileBody);
    EXPECT_EQ(upload.request.fileBody->path, (root_ / "a\"b.txt").string());
    EXPECT_TRUE(upload.body.empty());
    EXPECT_EQ(upload.request.fileBody->head + readAll(upload.request.fileBody->path) +
                  upload.request.fileBody->tail,
              part + "session_id\"\r\n\r\n123456\r\n" + part + "client_id\"\r\n\r\nclient 1\r\n" + part +
                  "reconnect_token\"\r\n\r\ntok/en\r\n" + part +
                  "file\"; filename=\"a%22b.txt\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                  "hello\r\n--" +
                  boundary + "--\r\n");
    upload.completion(c.answer, c.status, c.http);
    // A second end of the same task (the back end's task report) reports nothing more.
    backend_->uploadCompletion.send({upload.task->identifier(), PlatformError{-1, "x"}});
    EXPECT_EQ(delegate_->calls(), (std::vector<std::string>{"up a\"b.txt 0", c.report}));
  }
}

TEST_F(FileTransferServiceTest, UploadsThatCannotStartFailBeforeAnyRequest) {
  fs::create_directories(root_ / "folder");
  FileItem folder;
  folder.id = newFileItemId();
  folder.name = "folder";
  folder.localFilePath = root_ / "folder";
  FileItem missing = folder;
  missing.id = newFileItemId();
  missing.name = "missing";
  missing.localFilePath = root_ / "missing";
  service_->uploadFile("S-1", folder);
  service_->uploadFile("S-1", missing);
  EXPECT_TRUE(backend_->uploads.empty());
  EXPECT_EQ(delegate_->calls(),
            (std::vector<std::string>{"upload failed folder unexpectedError", "up missing 0",
                                      "upload failed missing unexpectedError"}));
}

TEST_F(FileTransferServiceTest, CancellingReportsOnceAndOnlyARunningTask) {
  writeFile(root_ / "up.bin", "12345");
  FileItem file;
  file.id = newFileItemId();
  file.name = "up.bin";
  file.localFilePath = root_ / "up.bin";
  service_->cancelTask(file);  // no task yet: nothing
  service_->uploadFile(std::nullopt, file);
  service_->cancelTask(file);
  service_->cancelTask(file);  // already cancelled
  backend_->uploads[0].completion(std::nullopt, BackendCallStatus::networkError("late", -1), -1);
  EXPECT_EQ(backend_->uploads[0].task->cancels, 1);
  EXPECT_EQ(delegate_->calls(),
            (std::vector<std::string>{
                "up up.bin 0", R"(upload failed up.bin networkError(reason: "cancelled", httpCode: -999))"}));
}

TEST_F(FileTransferServiceTest, DownloadsLandInTheSessionFolderUnderFreeNamesWithTheirMarks) {
  fs::create_directories(folder());
  ::chmod(folder().c_str(), 0700);
  writeFile(folder() / "report.pdf", "old");
  writeFile(folder() / "report 1.pdf", "old");
  writeFile(folder() / "notes", "old");
  // A dangling link takes its name too.
  fs::create_symlink(root_ / "nowhere", folder() / "link.txt");

  struct Case {
    std::string server;
    std::string landed;
  } cases[] = {{"report.pdf", "report 2.pdf"},
               {"notes", "notes 1."},
               {"link.txt", "link 1.txt"},
               {"..%2F..%2Fx", "..%2F..%2Fx"},
               {"..", "download"},
               {"", "download 1."},
               {"a\nb", "a_b"},
               {"../../evil", ".._.._evil"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    delegate_->clear();
    const auto file = download(c.server);
    service_->startDownload(file);
    ASSERT_FALSE(backend_->downloads.empty());
    const auto [url, task] = backend_->downloads.back();
    EXPECT_EQ(task->starts, 1);
    EXPECT_EQ(url, "https://h.example/api/downloadFile/client%201/tok%2Fen/123456/" +
                       TheFileTransferService::percentEncoded(c.server));
    finish(task->identifier(), "data");
    const fs::path landed = folder() / c.landed;
    EXPECT_EQ(delegate_->calls(), (std::vector<std::string>{"down " + c.server + " 0",
                                                            "downloaded " + c.server + " -> " + c.landed}));
    EXPECT_EQ(readAll(landed), "data");
    struct stat info {};
    ASSERT_EQ(::lstat(landed.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(DownloadFolder::readAttribute(landed, "user.serverFileName"), c.server);
    EXPECT_EQ(DownloadFolder::readAttribute(landed, "user.sessionID"), "S-1");
  }
  struct stat info {};
  ASSERT_EQ(::lstat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_FALSE(fs::exists(root_ / "x"));
  EXPECT_FALSE(fs::exists(root_.parent_path() / "evil"));
}

TEST_F(FileTransferServiceTest, AFolderOfAnotherOrWritableByOthersIsNotUsed) {
  // The fallback goes to the temporary folder: here one in the build tree.
  const char* previous = ::getenv("TMPDIR");
  const std::string saved = previous ? previous : "";
  ::setenv("TMPDIR", root_.c_str(), 1);
  fs::create_directories(folder());
  ::chmod(folder().c_str(), 0777);
  const auto file = download("r.txt");
  service_->startDownload(file);
  finish(backend_->downloads.back().second->identifier(), "data");
  EXPECT_FALSE(fs::exists(folder() / "r.txt"));
  const auto calls = delegate_->calls();
  ASSERT_EQ(calls.size(), 2u);
  // The private fallback folder takes the file, and goes with the received files.
  EXPECT_EQ(calls[1], "downloaded r.txt -> r.txt");
  const auto fallback = service_->downloadDirectory();
  EXPECT_NE(fallback, folder());
  EXPECT_TRUE(fs::exists(fallback / "r.txt"));
  service_->deleteTransferredFiles();
  EXPECT_FALSE(fs::exists(fallback));
  EXPECT_TRUE(fs::exists(fallback.parent_path()));
  if (previous)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

TEST_F(FileTransferServiceTest, ProgressIsAFractionOfTheKnownSizeAtMostFourTimesASecond) {
  const auto sized = download("sized.bin", 1000);
  const auto unsized = download("unsized.bin", std::nullopt);
  service_->startDownload(sized);
  service_->startDownload(unsized);
  const auto sizedTask = backend_->downloads[0].second->identifier();
  const auto unsizedTask = backend_->downloads[1].second->identifier();
  backend_->downloadProgress.send({sizedTask, 250, -1});
  backend_->downloadProgress.send({sizedTask, 500, -1});  // too soon: dropped
  clock_ += std::chrono::milliseconds(100);
  backend_->downloadProgress.send({sizedTask, 600, -1});  // still too soon
  clock_ += std::chrono::milliseconds(150);
  backend_->downloadProgress.send({sizedTask, 2000, -1});   // clamped
  backend_->downloadProgress.send({unsizedTask, 50, 200});  // the response's length
  clock_ += std::chrono::milliseconds(250);
  backend_->downloadProgress.send({unsizedTask, 60, -1});  // no length at all: indeterminate
  EXPECT_EQ(delegate_->calls(),
            (std::vector<std::string>{"down sized.bin 0", "down unsized.bin 0", "down sized.bin 0.25",
                                      "down sized.bin 1", "down unsized.bin 0.25", "down unsized.bin 0"}));
}

// Bytes past the offered size, in any number of pieces, give the end once: a server that sends far more than
// it offered makes no stream of progress reports (each one an update of the loop and a line of its log).
TEST_F(FileTransferServiceTest, TheEndOfADownloadIsReportedOnceHoweverMuchMoreArrives) {
  const auto file = download("small.pdf", 5);
  service_->startDownload(file);
  const auto task = backend_->downloads[0].second->identifier();
  backend_->downloadProgress.send({task, 3, -1});
  for (int64_t piece = 1; piece <= 8192; ++piece)
    backend_->downloadProgress.send({task, 5 + piece * 65536, -1});
  EXPECT_EQ(delegate_->calls(),
            (std::vector<std::string>{"down small.pdf 0", "down small.pdf 0.6", "down small.pdf 1"}));
  // Later reports still follow the clock.
  clock_ += std::chrono::milliseconds(250);
  backend_->downloadProgress.send({task, 5 + 8193 * 65536, -1});
  EXPECT_EQ(delegate_->calls().size(), 4u);
}

// The offered size bounds the transfer (the back end refuses a longer answer and writes nothing past it), and
// a received file that is longer all the same is not placed: the file fails with the too-large code. A file
// offered without a size is held to the largest file a user may send and to a time for the whole transfer.
TEST_F(FileTransferServiceTest, ADownloadIsBoundedByTheSizeItWasOfferedWith) {
  struct Case {
    const char* name;
    std::optional<int64_t> offered;
    std::string received;
    bool placed;
    uint64_t maxBytes;
    std::chrono::milliseconds totalTime;
  } cases[] = {
      {"exactly the offered size", 5, "12345", true, 5, std::chrono::milliseconds(0)},
      {"shorter than offered", 5, "123", true, 5, std::chrono::milliseconds(0)},
      {"one byte more than offered", 5, "123456", false, 5, std::chrono::milliseconds(0)},
      {"offered empty", 0, "", true, 0, std::chrono::milliseconds(0)},
      {"offered empty, sent a byte", 0, "x", false, 0, std::chrono::milliseconds(0)},
      {"offered without a size", std::nullopt, "abc", true, TheFileTransferService::kUnsizedDownloadMaxBytes,
       TheFileTransferService::kUnsizedDownloadTime},
      {"offered with a negative size", -1, "abc", true, TheFileTransferService::kUnsizedDownloadMaxBytes,
       TheFileTransferService::kUnsizedDownloadTime},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delegate_->clear();
    const std::string name = "f" + std::to_string(++n) + ".bin";
    service_->startDownload(download(name, c.offered));
    ASSERT_EQ(backend_->limits.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(backend_->limits.back().maxBytes, c.maxBytes);
    EXPECT_EQ(backend_->limits.back().totalTime, c.totalTime);
    finish(backend_->downloads.back().second->identifier(), c.received);
    const auto calls = delegate_->calls();
    ASSERT_EQ(calls.size(), 2u);
    if (c.placed) {
      EXPECT_EQ(calls[1], "downloaded " + name + " -> " + name);
      EXPECT_EQ(readAll(folder() / name), c.received);
    } else {
      EXPECT_EQ(calls[1],
                "download failed " + name +
                    R"( networkError(reason: "File download was larger than offered.", httpCode: -1103))");
      EXPECT_FALSE(fs::exists(folder() / name));
    }
  }
}

TEST_F(FileTransferServiceTest, StartingAgainActsOnTheTaskState) {
  auto file = download("again.txt");
  service_->startDownload(file);
  service_->startDownload(file);  // running: nothing
  EXPECT_EQ(backend_->downloads.size(), 1u);

  // A failed download starts over with a new task.
  backend_->uploadCompletion.send(
      {backend_->downloads[0].second->identifier(), PlatformError{-1001, "timed out"}});
  service_->startDownload(file);
  ASSERT_EQ(backend_->downloads.size(), 2u);

  // A finished one only when its file has gone.
  finish(backend_->downloads[1].second->identifier(), "x");
  service_->startDownload(file);
  EXPECT_EQ(backend_->downloads.size(), 2u);
  file.status = FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::fileDoesNotExist));
  service_->startDownload(file);
  EXPECT_EQ(backend_->downloads.size(), 3u);
  const auto calls = delegate_->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "down again.txt 0"), 3);
  EXPECT_NE(
      std::find(
          calls.begin(), calls.end(),
          R"(download failed again.txt networkError(reason: "File download failed.", httpCode: -1001))"),
      calls.end());
}

TEST_F(FileTransferServiceTest, AReceivedFileThatGoesIsReportedOnceAndWritesAreNot) {
  const auto kept = download("kept.txt");
  const auto deleted = download("deleted.txt");
  const auto moved = download("moved.txt");
  for (const auto& file : {kept, deleted, moved}) {
    service_->startDownload(file);
    finish(backend_->downloads.back().second->identifier(), "x");
  }
  EXPECT_EQ(service_->watchedFileCount(), 3u);
  writeFile(folder() / "kept.txt", "changed");
  ::setxattr((folder() / "kept.txt").c_str(), "user.other", "1", 1, 0);
  fs::remove(folder() / "deleted.txt");
  fs::rename(folder() / "moved.txt", root_ / "moved.txt");
  ASSERT_TRUE(delegate_->waitFor("gone deleted.txt"));
  // One watcher reads the changes in the order they were made and reports them in that order: with the
  // report of the last change in, every earlier one has been looked at.
  ASSERT_TRUE(delegate_->waitFor("gone moved.txt"));
  const auto calls = delegate_->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "gone deleted.txt"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "gone kept.txt"), 0);
  EXPECT_EQ(service_->watchedFileCount(), 1u);
}

TEST_F(FileTransferServiceTest, FindingAReceivedFileLooksAtThisSessionsOwnRegularFilesOnly) {
  const auto file = download("report.pdf");
  service_->startDownload(file);
  finish(backend_->downloads.back().second->identifier(), "mine");
  // Another session's copy of the same name, placed first in the folder under another name.
  writeFile(folder() / "aaa.pdf", "theirs");
  ::setxattr((folder() / "aaa.pdf").c_str(), "user.serverFileName", "report.pdf", 10, 0);
  ::setxattr((folder() / "aaa.pdf").c_str(), "user.sessionID", "S-2", 3, 0);
  fs::create_symlink(folder() / "report.pdf", folder() / "alias.pdf");

  EXPECT_EQ(service_->findDownloadedFile("report.pdf"), folder() / "report.pdf");
  EXPECT_EQ(service_->findDownloadedFile("other.pdf"), std::nullopt);
  values_.sessionID = "S-2";
  fs::create_directories(root_ / "VerevodOrorar S-2");
  ::chmod((root_ / "VerevodOrorar S-2").c_str(), 0700);
  EXPECT_EQ(service_->findDownloadedFile("report.pdf"), std::nullopt);
}

TEST_F(FileTransferServiceTest, DeletingRemovesTheSessionFolderOnlyForAPlainSessionIdentifier) {
  const auto file = download("a.txt");
  service_->startDownload(file);
  finish(backend_->downloads.back().second->identifier(), "x");
  fs::create_directories(root_ / "keep");
  fs::create_symlink(root_ / "keep", folder() / "link");

  values_.sessionID = "../x";
  service_->deleteTransferredFiles();
  values_.sessionID = "S-1";
  EXPECT_TRUE(fs::exists(folder()));
  service_->deleteTransferredFiles();
  EXPECT_FALSE(fs::exists(folder()));
  EXPECT_TRUE(fs::exists(root_ / "keep"));
  EXPECT_EQ(service_->watchedFileCount(), 0u);
  // Deleting the file afterwards is no report: the watchers were stopped. A stopped watch leaves nothing to
  // wait on, so the watcher thread is given time to report what it must not.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (const auto& call : delegate_->calls())
    EXPECT_EQ(call.rfind("gone", 0), std::string::npos) << call;
}

TEST_F(FileTransferServiceTest, WithoutAnEndpointTheAddressesCannotBeReached) {
  values_.endpoint.reset();
  EXPECT_EQ(service_->uploadURL(), "https://invalid.invalid");
  EXPECT_EQ(service_->downloadURL("a b"), "https://invalid.invalid/downloadFile/a%20b");
  EXPECT_EQ(service_->downloadFolderName(""), "VerevodOrorar ");
  EXPECT_EQ(TheFileTransferService::maskedDownloadURL("https://h", "x"),
            "https://h/downloadFile/***/***/***/x");
}

}  // namespace
}  // namespace orvanta
