// File transfers through the HTTP layer against the peer's TLS server and its file routes: an upload is read
// from its file as it goes out, a download written to its file as it arrives, with progress to the last byte
// and the failures a transfer meets.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"
#include "tests/peer/tls_peer.h"

namespace platform::net {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The last (done, total) a progress callback saw, and whether the counts ever went back.
struct ProgressLog {
  std::mutex mutex;
  int64_t done = -1;
  int64_t total = 0;
  bool wentBack = false;

  HttpProgress callback() {
    return [this](int64_t d, int64_t t) {
      std::lock_guard lock(mutex);
      wentBack = wentBack || d < done;
      done = d;
      total = t;
    };
  }
};

class StreamTransferTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new orvanta::test::PeerProcess();
    ASSERT_TRUE(orvanta::test::startTlsPeer(*peer_));
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvanta-stream-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    control("/files/reset", "{}");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  static HttpResponse send(HttpRequest request) {
    std::promise<HttpResponse> promise;
    auto future = promise.get_future();
    auto call =
        sendHttpRequest(std::move(request), [&promise](HttpResponse r) { promise.set_value(std::move(r)); });
    EXPECT_EQ(future.wait_for(60s), std::future_status::ready);
    return future.get();
  }

  // The peer's control routes, over plain HTTP.
  static std::string control(const std::string& path, const std::string& body) {
    HttpRequest request;
    request.method = body.empty() ? "GET" : "POST";
    request.url = peer_->url() + path;
    request.body = body;
    return send(std::move(request)).body;
  }

  // The test server's certificate is self-signed: the check is the whole trust decision, as with pinning.
  static HttpRequest tlsRequest(const std::string& method, const std::string& path) {
    HttpRequest request;
    request.method = method;
    request.url = peer_->tlsUrl() + path;
    request.connection.tls.verifyPeer = false;
    request.connection.tls.serverCertificateCheck = [](const std::string&,
                                                       const std::vector<DerCertificate>&) { return true; };
    request.timeout = 0ms;
    request.idleTimeout = 20s;
    return request;
  }

  // A file of `size` bytes that differ along it, so a piece sent twice or left out changes what arrives.
  fs::path makeFile(const std::string& name, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static inline orvanta::test::PeerProcess* peer_ = nullptr;
  fs::path folder_;
};

// Sizes around the pieces and the socket's window: empty, within one piece, across many and past the window.
TEST_F(StreamTransferTest, AnUploadSendsHeadFileAndTailExactlyWithProgressToTheEnd) {
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1000}, std::size_t{700'001}, std::size_t{(3 << 20) + 17}}) {
    SCOPED_TRACE("a file of " + std::to_string(size) + " bytes");
    control("/files/reset", "{}");
    const fs::path file = makeFile("upload.bin", size);
    auto request = tlsRequest("POST", "/base/uploadFile");
    request.headers = {{"Content-Type", "multipart/form-data; boundary=b"}, {"file-id", "F1"}};
    request.fileBody = HttpFileBody{"--b\r\nhead\r\n\r\n", file.string(), "\r\n--b--\r\n"};
    ProgressLog progress;
    request.uploadProgress = progress.callback();
    const auto response = send(request);
    ASSERT_TRUE(response.ok()) << response.errorText;
    EXPECT_EQ(response.status, 200);
    const int64_t total =
        static_cast<int64_t>(size + request.fileBody->head.size() + request.fileBody->tail.size());
    // The peer answers in chunks: the body is read whole all the same.
    EXPECT_EQ(nlohmann::json::parse(response.body, nullptr, false)["received"], total) << response.body;
    EXPECT_EQ(progress.done, total);
    EXPECT_EQ(progress.total, total);
    EXPECT_FALSE(progress.wentBack);

    const auto seen = nlohmann::json::parse(control("/files/requests", ""), nullptr, false);
    ASSERT_TRUE(seen.is_array() && seen.size() == 1) << seen.dump();
    EXPECT_EQ(seen[0]["length"], total);
    EXPECT_TRUE(seen[0]["tls"].get<bool>());
    bool fileId = false;
    for (const auto& pair : seen[0]["headers"])
      fileId = fileId || (pair[0] == "file-id" && pair[1] == "F1");
    EXPECT_TRUE(fileId);
    if (seen[0].contains("body")) {
      const std::string expected = request.fileBody->head + readAll(file) + request.fileBody->tail;
      EXPECT_EQ(seen[0]["body"], orvanta::base64Encode(expected));
    }
  }
}

// A download lands in its file whether its length is announced or it comes in chunks; an error page lands there
// too, with its status, for the caller to judge.
TEST_F(StreamTransferTest, ADownloadIsWrittenToItsFileAsItArrives) {
  control("/files/serve", R"({"name": "served.bin", "size": 5242883})");
  struct Case {
    const char* name;
    std::string path;
    int status;
    int64_t size;
    int64_t announced;
  } cases[] = {
      {"announced", "/base/downloadFile/c/t/1/served.bin", 200, 5242883, 5242883},
      {"chunked", "/bulk?bytes=3000001", 200, 3000001, -1},
      {"error page", "/base/downloadFile/c/t/1/missing.bin", 404, 12, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = folder_ / "download.bin";
    auto request = tlsRequest("GET", c.path);
    request.responseFile = target.string();
    ProgressLog progress;
    request.downloadProgress = progress.callback();
    const auto response = send(request);
    ASSERT_TRUE(response.ok()) << response.errorText;
    EXPECT_EQ(response.status, c.status);
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(target)), c.size);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(progress.done, c.size);
    EXPECT_EQ(progress.total, c.announced);
    EXPECT_FALSE(progress.wentBack);
  }
  // The generated file repeats a 1 MiB block of i % 251.
  const std::string served = readAll(folder_ / "download.bin");
  EXPECT_EQ(served, "no such file");
  auto request = tlsRequest("GET", "/base/downloadFile/c/t/1/served.bin");
  request.responseFile = (folder_ / "served.bin").string();
  ASSERT_TRUE(send(request).ok());
  const std::string bytes = readAll(folder_ / "served.bin");
  ASSERT_EQ(bytes.size(), 5242883u);
  bool same = true;
  for (std::size_t i = 0; i < bytes.size() && same; ++i)
    same = static_cast<unsigned char>(bytes[i]) == (i % (1 << 20)) % 251;
  EXPECT_TRUE(same);
}

TEST_F(StreamTransferTest, FailuresEndTheTransferWithTheirError) {
  const fs::path file = makeFile("small.bin", 100);
  const auto upload = [&](const std::string& path) {
    auto request = tlsRequest("POST", "/base/uploadFile");
    request.fileBody = HttpFileBody{"", path, ""};
    return request;
  };
  const auto download = [&](const std::string& target) {
    auto request = tlsRequest("GET", "/bulk?bytes=10");
    request.responseFile = target;
    return request;
  };
  struct Case {
    const char* name;
    HttpRequest request;
    std::string script;  // the peer's next answer to an upload
    HttpError expected;
  } cases[] = {
      {"the file to send is missing", upload((folder_ / "missing").string()), "", HttpError::invalidRequest},
      {"the file to send is a folder", upload(folder_.string()), "", HttpError::invalidRequest},
      {"the response file cannot be made", download((folder_ / "no" / "file").string()), "",
       HttpError::invalidRequest},
      {"the answer passes its bound", upload(file.string()), R"({"status": 200, "body": "far too long"})",
       HttpError::responseTooLarge},
      {"the server says nothing for too long", upload(file.string()), R"({"status": 200, "delayMs": 3000})",
       HttpError::timeout},
      {"nothing listens", download((folder_ / "refused").string()), "", HttpError::connectionRefused},
  };
  cases[3].request.maxResponseBytes = 4;
  cases[4].request.idleTimeout = 300ms;
  cases[5].request.url = "https://127.0.0.1:1/";
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.script.empty())
      control("/files/script", c.script);
    const auto response = send(c.request);
    EXPECT_EQ(response.error, c.expected) << response.errorText;
    EXPECT_FALSE(response.errorText.empty());
  }
}

// A refused certificate ends the transfer before any byte of the request (or of the file) goes out.
TEST_F(StreamTransferTest, ARefusedCertificateSendsNothing) {
  const fs::path file = makeFile("secret.bin", 1000);
  const int before = orvanta::test::tlsRequestsSeen(*peer_);
  auto request = tlsRequest("POST", "/base/uploadFile");
  request.fileBody = HttpFileBody{"", file.string(), ""};
  std::string checkedHost;
  std::size_t checkedChain = 0;
  request.connection.tls.serverCertificateCheck = [&](const std::string& host,
                                                      const std::vector<DerCertificate>& chain) {
    checkedHost = host;
    checkedChain = chain.size();
    return false;
  };
  EXPECT_EQ(send(request).error, HttpError::serverCertificateRejected);
  EXPECT_EQ(checkedHost, "127.0.0.1");
  EXPECT_GE(checkedChain, 1u);
  EXPECT_EQ(orvanta::test::tlsRequestsSeen(*peer_), before);
}

// A transfer cancelled while its bytes flow stops there: no completion, and the server is left with the rest.
TEST_F(StreamTransferTest, ACancelledTransferNeverCompletes) {
  std::atomic<bool> completed{false};
  auto flowing = std::make_shared<std::promise<void>>();
  auto once = std::make_shared<std::once_flag>();
  auto request = tlsRequest("GET", "/bulk?bytes=200000000");
  request.responseFile = (folder_ / "cancelled.bin").string();
  request.downloadProgress = [flowing, once](int64_t, int64_t) {
    std::call_once(*once, [&] { flowing->set_value(); });
  };
  auto call = sendHttpRequest(request, [&](HttpResponse) { completed = true; });
  ASSERT_EQ(flowing->get_future().wait_for(30s), std::future_status::ready);
  call->cancel();
  // The network thread handles work in order: by the time a later request completes, the cancelled one was
  // stopped.
  auto later = tlsRequest("GET", "/bulk-stats");
  later.responseFile = (folder_ / "later.bin").string();
  EXPECT_TRUE(send(later).ok());
  EXPECT_FALSE(completed);
  EXPECT_LT(fs::file_size(folder_ / "cancelled.bin"), 200000000u);
}

}  // namespace
}  // namespace platform::net
