#include "client/filetransfer/file_deletion_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr uint32_t kMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB | IN_IGNORED;

bool existsAt(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

FileDeletionWatcher::FileDeletionWatcher()
    : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (inotify_ < 0 || wake_ < 0) {
    Logging::shared().logger().error("File Transfer Service", "Failed to set up file deletion monitoring.");
    return;
  }
  thread_ = std::thread([this] { run(); });
}

FileDeletionWatcher::~FileDeletionWatcher() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (inotify_ >= 0)
    ::close(inotify_);
  if (wake_ >= 0)
    ::close(wake_);
}

bool FileDeletionWatcher::watch(const std::string& key,
                                const std::filesystem::path& path,
                                Disappeared disappeared) {
  if (inotify_ < 0)
    return false;
  std::lock_guard lock(mutex_);
  const int descriptor = ::inotify_add_watch(inotify_, path.c_str(), kMask | IN_DONT_FOLLOW);
  if (descriptor < 0)
    return false;
  if (auto earlier = keys_.find(key); earlier != keys_.end() && earlier->second != descriptor) {
    ::inotify_rm_watch(inotify_, earlier->second);
    watches_.erase(earlier->second);
  }
  keys_[key] = descriptor;
  // The same file watched again (one inode, one descriptor) is one watch with the latest report.
  watches_[descriptor] = Watch{key, path, std::move(disappeared)};
  return true;
}

void FileDeletionWatcher::cancelAll() {
  std::lock_guard lock(mutex_);
  for (const auto& [descriptor, watch] : watches_)
    ::inotify_rm_watch(inotify_, descriptor);
  watches_.clear();
  keys_.clear();
}

std::size_t FileDeletionWatcher::count() const {
  std::lock_guard lock(mutex_);
  return watches_.size();
}

void FileDeletionWatcher::removeLocked(int descriptor) {
  auto found = watches_.find(descriptor);
  if (found == watches_.end())
    return;
  if (auto key = keys_.find(found->second.key); key != keys_.end() && key->second == descriptor)
    keys_.erase(key);
  watches_.erase(found);
}

void FileDeletionWatcher::run() {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    if (fds[1].revents)
      return;
    const ssize_t length = ::read(inotify_, buffer.data(), buffer.size());
    if (length <= 0)
      continue;
    std::vector<Disappeared> reports;
    {
      std::lock_guard lock(mutex_);
      for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        auto found = watches_.find(event->wd);
        if (found == watches_.end())
          continue;
        // Writes and attribute changes of a file still in its place are no disappearance; a rename within
        // the folder is: the file is no longer where it was put.
        if (!(event->mask & (IN_IGNORED | IN_DELETE_SELF)) && existsAt(found->second.path))
          continue;
        if ((event->mask & IN_ATTRIB) && existsAt(found->second.path))
          continue;
        reports.push_back(std::move(found->second.disappeared));
        if (!(event->mask & IN_IGNORED))
          ::inotify_rm_watch(inotify_, event->wd);
        removeLocked(event->wd);
      }
    }
    for (auto& report : reports) {
      if (report)
        report();
    }
  }
}

}  // namespace orvanta
