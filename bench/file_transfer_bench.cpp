// Upload and download throughput of the file-transfer service over HTTPS on loopback, against the Node test
// peer's back end (tests/peer/routes/files.js), beside curl sending and fetching the same files from the same
// server; and the peak resident memory of this process during each transfer. Sizes in MB are the arguments
// (100 and 1000 by default), each measured --rounds=N times (3 by default) and given as the medians, with
// their ratio to curl's. Both ways stream: an upload is read from its file as it is sent, a download written
// to its file as it arrives. Prints figures; asserts nothing.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/backend/http/core_request_http_service.h"
#include "client/backend/the_backend_service.h"
#include "client/config/command_line_arguments.h"
#include "client/config/main_config.h"
#include "client/filetransfer/the_file_transfer_service.h"
#include "client/framework/crypto/certificate_info.h"
#include "client/framework/crypto/request_signature.h"
#include "tests/peer/backend_peer.h"

namespace {

namespace fs = std::filesystem;
using namespace orvanta;
using Clock = std::chrono::steady_clock;

class Ends final : public FileTransferServiceDelegate {
 public:
  void didUpdateDownloadProgress(const FileItem&, double) override {}
  void didUpdateUploadProgress(const FileItem&, double) override {}
  void didFinishUpload(const FileItem& file) override { end(file, true); }
  void didFailUpload(const BackendCallStatus&, const FileItem& file) override { end(file, false); }
  void didFinishDownload(const fs::path&, const FileItem& file) override { end(file, true); }
  void didFailDownload(const BackendCallStatus&, const FileItem& file) override { end(file, false); }
  void fileDidDisappear(const FileItem&) override {}

  bool waitFor(const std::string& id) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_.count(id) > 0; });
    return ended_[id];
  }

 private:
  void end(const FileItem& file, bool ok) {
    {
      std::lock_guard lock(mutex_);
      ended_[file.id] = ok;
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, bool> ended_;
};

long statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return 0;
}

// Lets the peak resident size start again from the current one.
void resetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double cpuSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// This process's CPU time so far, every thread.
double ownCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return cpuSeconds(usage);
}

struct Run {
  double seconds = -1;
  double cpu = 0;
};

Run runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return {};
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  return {std::chrono::duration<double>(Clock::now() - start).count(), cpuSeconds(usage)};
}

// The file is on disk before any transfer reads it, so that its write-back competes with none of them.
void makeFile(const fs::path& path, long megabytes) {
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<char>(i % 251);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  for (long i = 0; i < megabytes && fd >= 0; ++i) {
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
      break;
  }
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

double median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string control(test::BackendPeer& peer, const std::string& path, const std::string& body) {
  platform::net::HttpRequest request;
  request.method = "POST";
  request.url = peer.process().url() + path;
  request.body = body;
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  auto call = platform::net::sendHttpRequest(
      std::move(request), [answer](platform::net::HttpResponse r) { answer->set_value(r.body); });
  future.wait_for(std::chrono::seconds(20));
  return future.valid() ? future.get() : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0)
      rounds = std::max(1, std::atoi(argv[i] + 9));
    else
      sizes.push_back(std::strtol(argv[i], nullptr, 10));
  }
  if (sizes.empty())
    sizes = {100, 1000};

  test::BackendPeer peer;
  if (!peer.start()) {
    std::printf("the Node test peer or openssl did not start (npm ci in tests/peer?)\n");
    return 1;
  }
  CommandLineArguments arguments({"Orvanta"}, "user", "/opt/orvanta/Orvanta");
  const std::string base = peer.baseUrl();
  MainConfig config(arguments, [base] {
    ClientConfiguration configuration;
    configuration.apiBaseURL = base;
    configuration.edgeAPIBaseURL = base;
    return configuration;
  });
  RequestSigner signer(
      [] {
        return ClientConfiguration::KeyPieces{test::kTestKeyPiece1, test::kTestKeyPiece2};
      },
      [] { return std::chrono::system_clock::now(); });
  CoreRequestHTTPService::Options coreOptions;
  const auto der = test::readFile(peer.certificates() + "/server.der");
  auto info = CertificateInfo::fromDer(std::vector<uint8_t>(der.begin(), der.end()));
  coreOptions.pinnedKeyDigests = info && info->rsaModulus ? sha256UpperHex(*info->rsaModulus) : std::string();
  coreOptions.trustAnchorsPem = {peer.caPem()};
  auto backend =
      std::make_shared<TheBackendService>(std::make_shared<CoreRequestHTTPService>(coreOptions),
                                          TheBackendService::Dependencies{&config, &signer, "1", "1"});

  std::string pattern = (fs::current_path() / "file-transfer-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    return 1;
  const fs::path root = pattern;
  TheFileTransferService::Options options;
  options.backend = [backend] { return backend; };
  options.session = [base] {
    return TheFileTransferService::SessionValues{"BENCH", "123456", base, "client", "token"};
  };
  options.sharedSubdirectory = [root](std::string_view name) -> std::optional<fs::path> {
    return root / std::string(name);
  };
  auto service = std::make_shared<TheFileTransferService>(options);
  auto ends = std::make_shared<Ends>();
  service->setDelegate(ends);
  const std::string ca = peer.certificates() + "/ca.pem";

  for (long megabytes : sizes) {
    const double mb = static_cast<double>(megabytes);
    const fs::path file = root / ("upload-" + std::to_string(megabytes) + ".bin");
    makeFile(file, megabytes);
    const std::string name = "served-" + std::to_string(megabytes) + ".bin";
    control(peer, "/files/serve",
            "{\"name\": \"" + name + "\", \"size\": " + std::to_string(megabytes << 20) + "}");
    std::printf("== %ld MB, %d rounds\n", megabytes, rounds);
    std::vector<double> upOurs, upCurl, downOurs, downCurl;
    // CPU seconds of the whole process (every thread) and of curl, per transfer: less swayed by a busy
    // machine than the rates.
    std::vector<double> upOursCpu, upCurlCpu, downOursCpu, downCurlCpu;
    long upPeak = 0, upBefore = 0, downPeak = 0;
    bool failed = false;
    for (int round = 0; round < rounds; ++round) {
      FileItem item;
      item.id = newFileItemId();
      item.name = file.filename().string();
      item.type = FileItem::FileType::upload;
      item.localFilePath = file;
      resetPeakMemory();
      upBefore = std::max(upBefore, statusKilobytes("VmRSS:"));
      auto start = Clock::now();
      double cpu = ownCpuSeconds();
      service->uploadFile(std::nullopt, item);
      failed = !ends->waitFor(item.id) || failed;
      upOurs.push_back(mb / std::chrono::duration<double>(Clock::now() - start).count());
      upOursCpu.push_back(ownCpuSeconds() - cpu);
      upPeak = std::max(upPeak, statusKilobytes("VmHWM:"));
      const Run curlUp = runProgram({"curl", "-s", "-o", "/dev/null", "--cacert", ca, "-F",
                                     "file=@" + file.string(), base + "/uploadFile"});
      upCurl.push_back(curlUp.seconds > 0 ? mb / curlUp.seconds : 0.0);
      upCurlCpu.push_back(curlUp.cpu);

      FileItem offered;
      offered.id = newFileItemId();
      offered.name = name;
      offered.serverName = name;
      offered.size = megabytes << 20;
      resetPeakMemory();
      start = Clock::now();
      cpu = ownCpuSeconds();
      service->startDownload(offered);
      failed = !ends->waitFor(offered.id) || failed;
      downOurs.push_back(mb / std::chrono::duration<double>(Clock::now() - start).count());
      downOursCpu.push_back(ownCpuSeconds() - cpu);
      downPeak = std::max(downPeak, statusKilobytes("VmHWM:"));
      service->deleteTransferredFiles();
      const fs::path fetched = root / "curl.bin";
      const Run curlDown = runProgram({"curl", "-s", "-o", fetched.string(), "--cacert", ca,
                                       base + "/downloadFile/client/token/123456/" + name});
      downCurl.push_back(curlDown.seconds > 0 ? mb / curlDown.seconds : 0.0);
      downCurlCpu.push_back(curlDown.cpu);
      std::error_code ignored;
      fs::remove(fetched, ignored);
    }
    fs::remove(file);
    std::printf(
        "upload   ours %8.1f MB/s %6.2f s CPU   curl %8.1f MB/s %6.2f s CPU   peak resident %ld MB (%ld MB "
        "before)%s\n",
        median(upOurs), median(upOursCpu), median(upCurl), median(upCurlCpu), upPeak / 1024, upBefore / 1024,
        failed ? "  (a transfer failed)" : "");
    std::printf("download ours %8.1f MB/s %6.2f s CPU   curl %8.1f MB/s %6.2f s CPU   peak resident %ld MB\n",
                median(downOurs), median(downOursCpu), median(downCurl), median(downCurlCpu),
                downPeak / 1024);
    std::printf("ratio to curl at %ld MB: upload %.2f, download %.2f (medians of %d rounds)\n", megabytes,
                median(upCurl) > 0 ? median(upOurs) / median(upCurl) : 0.0,
                median(downCurl) > 0 ? median(downOurs) / median(downCurl) : 0.0, rounds);
  }
  service.reset();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
