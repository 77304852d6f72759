#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kestrix {

// What escaped a guarded work item.
struct CaughtException {
  std::string name;    // the exception's type, or "unknown exception" for a thrown non-exception
  std::string reason;  // its what() text, empty when it has none

  // "<name>: <reason>", or the name alone.
  std::string localizedDescription() const;
};

// Runs one piece of recorder work (one input event, one accessibility callback) so that an exception escaping
// it becomes an error value of the caller instead of ending the process. What the work did before the
// exception stays done.
class WorkItemGuard {
 public:
  // Runs `workItem` once, synchronously, on the calling thread; the closure is not kept. Empty when it
  // finished.
  static std::optional<CaughtException> perform(const std::function<void()>& workItem);
};

}  // namespace kestrix
