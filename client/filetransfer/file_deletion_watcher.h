#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvanta {

// Watches received files and tells once when one is deleted or moved away from where it was put. One inotify
// watch per file; writes and attribute changes of a file that is still there are not reported. Reports run
// on the watcher's own thread, outside its lock.
class FileDeletionWatcher final {
 public:
  using Disappeared = std::function<void()>;

  FileDeletionWatcher();
  ~FileDeletionWatcher();

  FileDeletionWatcher(const FileDeletionWatcher&) = delete;
  FileDeletionWatcher& operator=(const FileDeletionWatcher&) = delete;

  // Starts watching `path` under `key` (an earlier watch under the key is replaced); false when the file
  // cannot be watched.
  bool watch(const std::string& key, const std::filesystem::path& path, Disappeared disappeared);
  // Ends every watch without reporting.
  void cancelAll();
  std::size_t count() const;

 private:
  struct Watch {
    std::string key;
    std::filesystem::path path;
    Disappeared disappeared;
  };

  void run();
  void removeLocked(int descriptor);

  int inotify_ = -1;
  int wake_ = -1;  // eventfd that ends the thread
  mutable std::mutex mutex_;
  std::map<int, Watch> watches_;  // by watch descriptor
  std::map<std::string, int> keys_;
  std::thread thread_;
};

}  // namespace orvanta
