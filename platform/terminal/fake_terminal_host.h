#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/terminal/terminal_host.h"

namespace platform {

// Windows that exist only as records. By default `open` succeeds and does not run the script; a test can
// make it fail (also with the automation refusal) or run something in its place.
class FakeTerminalHost final : public TerminalHost {
 public:
  struct Window {
    std::filesystem::path folder;
    std::string scriptName;
    std::string title;
    bool visible = true;
  };

  orvanta::Expected<std::int64_t> open(const std::filesystem::path& folder,
                                       const std::string& scriptName,
                                       const std::string& title) override {
    std::function<void(const std::filesystem::path&)> onOpen;
    std::int64_t id = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      ++opens_;
      if (failure_)
        return orvanta::Error{*failure_, denied_ ? kTerminalAutomationDenied : 0};
      id = nextID_++;
      windows_[id] = Window{folder, scriptName, title, true};
      onOpen = onOpen_;
    }
    if (onOpen)
      onOpen(folder);
    return id;
  }
  bool show(std::int64_t windowID) override { return setVisible(windowID, true, shows_); }
  bool hide(std::int64_t windowID) override { return setVisible(windowID, false, hides_); }
  bool close(std::int64_t windowID) override {
    std::lock_guard<std::mutex> guard(lock_);
    closed_.push_back(windowID);
    return windows_.erase(windowID) > 0;
  }
  bool closeByTitle(const std::string& title) override {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
      if (it->second.title == title) {
        closed_.push_back(it->first);
        windows_.erase(it);
        return true;
      }
    }
    return false;
  }
  bool exists(std::int64_t windowID) override {
    std::lock_guard<std::mutex> guard(lock_);
    return windows_.count(windowID) > 0;
  }

  // Makes every later `open` fail with this reason (and the refusal flag when `denied`); none restores
  // success.
  void failOpens(std::optional<std::string> reason, bool denied = false) {
    std::lock_guard<std::mutex> guard(lock_);
    failure_ = std::move(reason);
    denied_ = denied;
  }
  // Called with the folder after each successful `open`, outside the host's lock.
  void onOpen(std::function<void(const std::filesystem::path&)> action) {
    std::lock_guard<std::mutex> guard(lock_);
    onOpen_ = std::move(action);
  }

  int opens() const {
    std::lock_guard<std::mutex> guard(lock_);
    return opens_;
  }
  int shows() const {
    std::lock_guard<std::mutex> guard(lock_);
    return shows_;
  }
  int hides() const {
    std::lock_guard<std::mutex> guard(lock_);
    return hides_;
  }
  std::vector<std::int64_t> closed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return closed_;
  }
  std::map<std::int64_t, Window> windows() const {
    std::lock_guard<std::mutex> guard(lock_);
    return windows_;
  }

 private:
  bool setVisible(std::int64_t windowID, bool visible, int& counter) {
    std::lock_guard<std::mutex> guard(lock_);
    ++counter;
    auto it = windows_.find(windowID);
    if (it == windows_.end())
      return false;
    it->second.visible = visible;
    return true;
  }

  mutable std::mutex lock_;
  std::map<std::int64_t, Window> windows_;
  std::int64_t nextID_ = 1;
  std::optional<std::string> failure_;
  bool denied_ = false;
  std::function<void(const std::filesystem::path&)> onOpen_;
  int opens_ = 0, shows_ = 0, hides_ = 0;
  std::vector<std::int64_t> closed_;
};

}  // namespace platform
