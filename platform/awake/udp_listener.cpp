#include "platform/awake/udp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::awake {
namespace {

// What the receiving thread uses, shared with it: a listener cancelled from its own handler is destroyed
// while the thread still returns through the loop.
struct ListenerState {
  ListenerState(int socket, int wake, UdpListener::Handler handler)
      : socket(socket), wake(wake), handler(std::move(handler)) {}
  ~ListenerState() {
    ::close(socket);
    ::close(wake);
  }
  const int socket;
  const int wake;
  const UdpListener::Handler handler;
  std::atomic<bool> stopped{false};
};

void receive(const std::shared_ptr<ListenerState>& state) {
  std::array<char, 2048> buffer{};
  while (!state->stopped) {
    pollfd fds[2] = {{state->socket, POLLIN, 0}, {state->wake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    if (fds[1].revents || state->stopped)
      return;
    if (!(fds[0].revents & POLLIN))
      continue;
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    const auto got = ::recvfrom(state->socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0)
      continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    ::inet_ntop(AF_INET, &from.sin_addr, text.data(), text.size());
    state->handler(std::string(buffer.data(), static_cast<std::size_t>(got)), std::string(text.data()));
  }
}

class PosixUdpListener final : public UdpListener {
 public:
  PosixUdpListener(std::shared_ptr<ListenerState> state, uint16_t port)
      : state_(std::move(state)), port_(port) {
    thread_ = std::thread([state = state_] { receive(state); });
  }

  ~PosixUdpListener() override { cancel(); }

  uint16_t port() const override { return port_; }

  void cancel() override {
    std::lock_guard guard(cancelLock_);
    if (!thread_.joinable())
      return;
    state_->stopped = true;
    const uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(state_->wake, &one, sizeof(one));
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }

 private:
  std::shared_ptr<ListenerState> state_;
  const uint16_t port_;
  std::mutex cancelLock_;
  std::thread thread_;
};

}  // namespace

orvanta::Expected<std::unique_ptr<UdpListener>> UdpListener::start(uint16_t port, Handler handler) {
  const auto fail = [](const char* what) {
    return orvanta::Error{std::string(what) + ": " + std::strerror(errno)};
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
  return std::make_unique<PosixUdpListener>(std::make_shared<ListenerState>(fd, wake, std::move(handler)),
                                            ntohs(address.sin_port));
}

}  // namespace platform::awake
