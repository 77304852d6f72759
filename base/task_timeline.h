#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "base/scheduler.h"

namespace orvanta {

// The tasks of a Scheduler waiting for their deadlines, earliest first; tasks due at the same moment come out
// in the order they were added. Not thread-safe: the scheduler guards it with its own lock.
class TaskTimeline final {
 public:
  void add(Scheduler::Clock::time_point deadline, Scheduler::Task task) {
    tasks_.emplace(Key{deadline, next_++}, std::move(task));
  }

  bool empty() const { return tasks_.empty(); }
  std::size_t size() const { return tasks_.size(); }

  // Only when not empty.
  Scheduler::Clock::time_point firstDeadline() const { return tasks_.begin()->first.deadline; }

  // Removes the first task and returns it. Only when not empty.
  Scheduler::Task takeFirst() {
    auto first = tasks_.begin();
    Scheduler::Task task = std::move(first->second);
    tasks_.erase(first);
    return task;
  }

 private:
  struct Key {
    Scheduler::Clock::time_point deadline;
    std::uint64_t sequence;
    bool operator<(const Key& other) const {
      return deadline != other.deadline ? deadline < other.deadline : sequence < other.sequence;
    }
  };

  std::map<Key, Scheduler::Task> tasks_;
  std::uint64_t next_ = 0;
};

}  // namespace orvanta
