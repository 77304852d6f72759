#include "recorder/app/caller_check.h"

#include <unistd.h>

namespace kestrix {

CallerCheck::CallerCheck(uid_t uid,
                         std::optional<std::filesystem::path> clientExecutable,
                         ExecutableOf executableOf)
    : uid_(uid),
      clientExecutable_(std::move(clientExecutable)),
      pins_(std::make_shared<platform::ipc::CallerPins>(std::move(executableOf))) {}

CallerCheck CallerCheck::forThisProcess() {
  std::optional<std::filesystem::path> client;
  if (auto self = processExecutable(getpid())) {
    auto beside = self->parent_path() / "Orvanta";
    std::error_code ignored;
    if (std::filesystem::is_regular_file(beside, ignored))
      client = std::filesystem::weakly_canonical(beside, ignored);
  }
  return CallerCheck(getuid(), std::move(client), &CallerCheck::processExecutable);
}

std::optional<std::filesystem::path> CallerCheck::processExecutable(pid_t pid) {
  return platform::ipc::CallerPins::processExecutable(pid);
}

std::optional<std::string> CallerCheck::refusal(
    const std::string& sender,
    const platform::ipc::CallerPins::AskCredentials& caller) const {
  const auto pinned = pins_->pin(sender, caller);
  if (!pinned)
    return "the bus cannot tell who called";
  const auto& credentials = pinned->credentials;
  if (credentials.uid != uid_)
    return "process " + std::to_string(credentials.pid) + " runs as user " + std::to_string(credentials.uid);
  if (!clientExecutable_)
    return std::nullopt;
  const auto& executable = pinned->executable;
  if (!executable || *executable != *clientExecutable_)
    return "process " + std::to_string(credentials.pid) + " was " +
           (executable ? executable->string() : std::string("an unknown program")) +
           " at its first call, not the support client";
  return std::nullopt;
}

void CallerCheck::forget(const std::string& sender) const {
  pins_->forget(sender);
}

}  // namespace kestrix
