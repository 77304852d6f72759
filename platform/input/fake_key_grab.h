#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input/key_grab.h"

namespace platform {

// A stand-in for the system's key grabs: tests make combinations busy, see which are held and press them.
class FakeKeyGrabs final : public std::enable_shared_from_this<FakeKeyGrabs> {
 public:
  // Another client holds the combination: grabs of it fail.
  void occupy(const KeyCombination& combination) {
    std::lock_guard<std::mutex> guard(lock_);
    occupied_.push_back(combination);
  }
  size_t heldCount(const KeyCombination& combination) const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<size_t>(std::count_if(grabs_.begin(), grabs_.end(),
                                             [&](const Entry* e) { return e->combination == combination; }));
  }
  // Delivers a press or release of the combination to every grab of it, on the caller's thread.
  void fire(const KeyCombination& combination, bool pressed) {
    std::vector<KeyGrab::Callback> callbacks;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (auto* entry : grabs_)
        if (entry->combination == combination)
          callbacks.push_back(entry->callback);
    }
    for (auto& callback : callbacks)
      callback(pressed);
  }

  KeyGrabFactory factory() {
    return [self = shared_from_this()](
               const KeyCombination& combination,
               KeyGrab::Callback callback) -> orvanta::Expected<std::unique_ptr<KeyGrab>> {
      std::lock_guard<std::mutex> guard(self->lock_);
      auto taken = [&](const KeyCombination& c) { return c == combination; };
      if (std::any_of(self->occupied_.begin(), self->occupied_.end(), taken) ||
          std::any_of(self->grabs_.begin(), self->grabs_.end(),
                      [&](const Entry* e) { return e->combination == combination; }))
        return orvanta::Error{"the combination is held by another client"};
      auto grab = std::make_unique<Entry>(self, combination, std::move(callback));
      self->grabs_.push_back(grab.get());
      return std::unique_ptr<KeyGrab>(std::move(grab));
    };
  }

 private:
  struct Entry final : KeyGrab {
    Entry(std::shared_ptr<FakeKeyGrabs> owner, KeyCombination c, Callback cb)
        : owner(std::move(owner)), combination(c), callback(std::move(cb)) {}
    ~Entry() override {
      std::lock_guard<std::mutex> guard(owner->lock_);
      std::erase(owner->grabs_, this);
    }
    std::shared_ptr<FakeKeyGrabs> owner;
    KeyCombination combination;
    Callback callback;
  };

  mutable std::mutex lock_;
  std::vector<KeyCombination> occupied_;
  std::vector<Entry*> grabs_;
};

}  // namespace platform
