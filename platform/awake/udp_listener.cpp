#include "platform/awake/udp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform::awake {
namespace {

class PosixUdpListener final : public UdpListener {
 public:
  PosixUdpListener(int socket, int wake, uint16_t port, Handler handler)
      : socket_(socket), wake_(wake), port_(port), handler_(std::move(handler)) {
    thread_ = std::thread([this] { run(); });
  }

  ~PosixUdpListener() override {
    cancel();
    ::close(socket_);
    ::close(wake_);
  }

  uint16_t port() const override { return port_; }

  void cancel() override {
    std::lock_guard guard(cancelLock_);
    if (!thread_.joinable())
      return;
    const uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof(one));
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }

 private:
  void run() {
    std::array<char, 2048> buffer{};
    while (true) {
      pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR)
          continue;
        return;
      }
      if (fds[1].revents)
        return;
      if (!(fds[0].revents & POLLIN))
        continue;
      sockaddr_in from{};
      socklen_t length = sizeof(from);
      const auto got = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&from), &length);
      if (got < 0)
        continue;
      std::array<char, INET_ADDRSTRLEN> text{};
      ::inet_ntop(AF_INET, &from.sin_addr, text.data(), text.size());
      handler_(std::string(buffer.data(), static_cast<std::size_t>(got)), std::string(text.data()));
    }
  }

  const int socket_;
  const int wake_;
  const uint16_t port_;
  const Handler handler_;
  std::mutex cancelLock_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<UdpListener> UdpListener::start(uint16_t port, Handler handler, std::string* error) {
  const auto fail = [error](const char* what) -> std::unique_ptr<UdpListener> {
    if (error)
      *error = std::string(what) + ": " + std::strerror(errno);
    return nullptr;
  };
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0)
    return fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    auto result = fail("bind");
    ::close(fd);
    return result;
  }
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) {
    auto result = fail("eventfd");
    ::close(fd);
    return result;
  }
  return std::make_unique<PosixUdpListener>(fd, wake, ntohs(address.sin_port), std::move(handler));
}

}  // namespace platform::awake
