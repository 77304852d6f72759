#include "recorder/app/caller_check.h"

#include <unistd.h>

namespace kestrix {

CallerCheck::CallerCheck(uid_t uid,
                         std::optional<std::filesystem::path> clientExecutable,
                         ExecutableOf executableOf)
    : uid_(uid), clientExecutable_(std::move(clientExecutable)), executableOf_(std::move(executableOf)) {}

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
  std::error_code error;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  if (error)
    return std::nullopt;
  return target;
}

std::optional<std::string> CallerCheck::refusal(
    const std::optional<platform::ipc::PeerCredentials>& caller) const {
  if (!caller)
    return "the bus cannot tell who called";
  if (caller->uid != uid_)
    return "process " + std::to_string(caller->pid) + " runs as user " + std::to_string(caller->uid);
  if (!clientExecutable_)
    return std::nullopt;
  auto executable = executableOf_(caller->pid);
  if (!executable || *executable != *clientExecutable_)
    return "process " + std::to_string(caller->pid) + " is " +
           (executable ? executable->string() : std::string("an unknown program")) +
           ", not the support client";
  return std::nullopt;
}

}  // namespace kestrix
