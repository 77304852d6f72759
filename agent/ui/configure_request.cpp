#include "agent/ui/configure_request.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <thread>

namespace tarsel {
namespace {

// The socket's address; none when the path does not fit.
std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path))
    return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

}  // namespace

ConfigureRequests::ConfigureRequests(const std::filesystem::path& folder,
                                     std::function<void()> open,
                                     std::string* error)
    : path_(folder / kFileName), open_(std::move(open)) {
  const auto address = addressOf(path_);
  if (!address) {
    if (error)
      *error = "the path " + path_.string() + " is too long for a socket";
    return;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error)
      *error = std::string("socket: ") + std::strerror(errno);
    return;
  }
  // A dead copy's socket: this copy holds the lock, so no other listens there.
  ::unlink(path_.c_str());
  // Only this user may connect (the folder is private too).
  const mode_t previous = ::umask(0177);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0;
  const int bindError = errno;
  ::umask(previous);
  if (!bound || ::listen(fd, 4) != 0) {
    if (error)
      *error = "cannot listen on " + path_.string() + ": " + std::strerror(bound ? errno : bindError);
    ::close(fd);
    return;
  }
  fd_ = fd;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    bool requested = false;
    for (int client; (client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      ::close(client);
      requested = true;
    }
    if (requested && open_)
      open_();
  });
}

ConfigureRequests::~ConfigureRequests() {
  if (fd_ >= 0) {
    delete notifier_;
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

bool ConfigureRequests::send(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
  const auto address = addressOf(folder / kFileName);
  if (!address)
    return false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0;
    ::close(fd);
    if (connected)
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace tarsel
