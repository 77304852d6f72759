#pragma once

// Starts the Node test peer (tests/peer/peer.js) for integration tests and stops it again. Header-only so
// that every test binary that talks to the peer can use it; the binary defines ORVANTA_SOURCE_DIR.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace orvanta::test {

class PeerProcess final {
 public:
  struct Options {
    uint16_t port = 0;  // 0: a free port
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
    std::string tlsDir;  // folder with server.pem and server-key.pem: also start the TLS server
    std::vector<std::string> extraArguments;  // passed on to peer.js as they are (options of its route files)
    uint16_t tlsPort = 0;                     // with `tlsDir`; 0: a free port
  };

  PeerProcess() = default;
  ~PeerProcess() { stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Starts node and waits (up to 20 s) for the line with the ports. False when node did not come up.
  bool start(const Options& options) {
    stop();
    const std::string script = std::string(ORVANTA_SOURCE_DIR) + "/tests/peer/peer.js";
    std::vector<std::string> args = {"node",
                                     script,
                                     "--port",
                                     std::to_string(options.port),
                                     "--ping-interval",
                                     std::to_string(options.pingIntervalMs),
                                     "--ping-timeout",
                                     std::to_string(options.pingTimeoutMs)};
    if (!options.tlsDir.empty()) {
      args.push_back("--tls-dir");
      args.push_back(options.tlsDir);
      args.push_back("--tls-port");
      args.push_back(std::to_string(options.tlsPort));
    }
    args.insert(args.end(), options.extraArguments.begin(), options.extraArguments.end());
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
      return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    for (auto& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
      close(in[1]);
      close(out[0]);
      return false;
    }
    pid_ = pid;
    stdin_ = in[1];
    stdout_ = out[0];

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        break;
      pollfd fd{stdout_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
        break;
      char buffer[256];
      const ssize_t n = read(stdout_, buffer, sizeof buffer);
      if (n <= 0)
        break;
      line.append(buffer, static_cast<size_t>(n));
    }
    auto ports = nlohmann::json::parse(line.substr(0, line.find('\n')), nullptr, false);
    if (ports.is_discarded() || !ports.contains("port")) {
      stop();
      return false;
    }
    port_ = ports["port"].get<uint16_t>();
    proxyPort_ = ports["proxyPort"].get<uint16_t>();
    tlsPort_ = ports.value("tlsPort", uint16_t{0});
    ntlmProxyPort_ = ports.value("ntlmProxyPort", uint16_t{0});
    return true;
  }

  // Kills the peer at once (SIGKILL): connections end without any close, as when a server dies.
  void kill() { stop(SIGKILL); }

  void stop(int signal = SIGTERM) {
    if (pid_ > 0) {
      ::kill(pid_, signal);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (stdin_ >= 0)
      close(stdin_);
    if (stdout_ >= 0)
      close(stdout_);
    stdin_ = stdout_ = -1;
  }

  uint16_t port() const { return port_; }
  uint16_t proxyPort() const { return proxyPort_; }
  uint16_t tlsPort() const { return tlsPort_; }
  // The proxy that asks for NTLM (user "ntlmuser", password "ntlmpass").
  uint16_t ntlmProxyPort() const { return ntlmProxyPort_; }
  std::string tlsUrl() const { return "https://127.0.0.1:" + std::to_string(tlsPort_); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  uint16_t port_ = 0;
  uint16_t proxyPort_ = 0;
  uint16_t tlsPort_ = 0;
  uint16_t ntlmProxyPort_ = 0;
};

// Runs a program from an argument vector and waits for it. True when it exited with status 0.
inline bool runProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Folders made by makeTestCertificates; removed with everything in them when the test program ends, so no
// private keys pile up in /tmp.
class TestCertificateFolders final {
 public:
  static TestCertificateFolders& shared() {
    static TestCertificateFolders folders;
    return folders;
  }
  ~TestCertificateFolders() {
    for (const auto& path : paths_) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
  void add(std::string path) { paths_.push_back(std::move(path)); }

 private:
  std::vector<std::string> paths_;
};

// A self-signed server certificate for 127.0.0.1 and a client certificate, made with the openssl tool in a
// fresh temporary folder: server.pem, server-key.pem, client.pem, client-key.pem. The folder lasts until the
// test program ends.
inline std::optional<std::string> makeTestCertificates() {
  std::string pattern = "/tmp/orvanta-tls-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    return std::nullopt;
  const std::string dir = pattern;
  TestCertificateFolders::shared().add(dir);
  const bool server = runProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                  "-keyout", dir + "/server-key.pem", "-out", dir + "/server.pem", "-subj",
                                  "/CN=orvanta-test-server", "-addext", "subjectAltName=IP:127.0.0.1"});
  const bool client =
      runProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout",
                  dir + "/client-key.pem", "-out", dir + "/client.pem", "-subj", "/CN=orvanta-test-client"});
  if (!server || !client)
    return std::nullopt;
  return dir;
}

inline std::string readFile(const std::string& path) {
  std::string out;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      out.append(buffer, n);
    std::fclose(file);
  }
  return out;
}

}  // namespace orvanta::test
