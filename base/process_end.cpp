#include "base/process_end.h"

#include <mutex>
#include <utility>
#include <vector>

namespace orvanta {
namespace {

std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::function<void()>>& registry() {
  // Leaked on purpose: it must outlive every static destructor that could still register.
  static auto* work = new std::vector<std::function<void()>>();
  return *work;
}

}  // namespace

void runAtProcessEnd(std::function<void()> work) {
  std::lock_guard lock(registryMutex());
  registry().push_back(std::move(work));
}

void runProcessEndWork() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(registryMutex());
      if (registry().empty())
        return;
      work = std::move(registry().back());
      registry().pop_back();
    }
    work();
  }
}

}  // namespace orvanta
