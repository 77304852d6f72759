#include "client/ipc/inter_process_sender_check.h"

#include <unistd.h>

namespace orvanta {

namespace {

std::optional<std::filesystem::path> executableOfProcess(pid_t pid) {
  return platform::ipc::CallerPins::processExecutable(pid);
}

}  // namespace

InterProcessSenderCheck InterProcessSenderCheck::forClient(
    std::optional<std::filesystem::path> agentExecutable) {
  std::error_code error;
  if (agentExecutable) {
    auto canonical = std::filesystem::weakly_canonical(*agentExecutable, error);
    if (!error)
      agentExecutable = canonical;
  }
  return InterProcessSenderCheck(Options{getuid(), true, std::move(agentExecutable), [] { return getppid(); },
                                         executableOfProcess, std::nullopt});
}

InterProcessSenderCheck InterProcessSenderCheck::forAgent() {
  return InterProcessSenderCheck(
      Options{getuid(), false, std::nullopt, [] { return getppid(); }, executableOfProcess, std::nullopt});
}

InterProcessSenderCheck InterProcessSenderCheck::forAgent(const std::filesystem::path& clientExecutable) {
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(clientExecutable, error);
  Options options{getuid(), false, std::nullopt, [] { return getppid(); }, executableOfProcess, std::nullopt};
  options.clientExecutable = error ? clientExecutable : canonical;
  return InterProcessSenderCheck(std::move(options));
}

InterProcessSenderCheck::InterProcessSenderCheck(Options options)
    : options_(std::move(options)),
      pins_(std::make_shared<platform::ipc::CallerPins>(options_.executableOf)) {}

void InterProcessSenderCheck::forget(const std::string& senderName) const {
  pins_->forget(senderName);
}

std::optional<std::string> InterProcessSenderCheck::refusal(
    InterProcessMessageName name,
    const std::string& senderName,
    const std::optional<platform::ipc::PeerCredentials>& credentials) const {
  const auto pinned = pins_->pin(senderName, [&] { return credentials; });
  if (!pinned)
    return "the bus cannot tell who sent it";
  const platform::ipc::PeerCredentials* sender = &pinned->credentials;
  const std::string who =
      "process " + std::to_string(sender->pid) + " of user " + std::to_string(sender->uid);
  if (sender->uid != options_.ownUser)
    return "sent by " + who + ", not by our user";
  if (options_.clientExecutable && !isSentByAgent(name)) {
    // Any process of our user could claim to be the client; only the configured program is.
    const auto& executable = pinned->executable;
    if (executable && *executable == *options_.clientExecutable)
      return std::nullopt;
    return "sent by " + who + ", which is not the support client";
  }
  if (!options_.agentRequestsNeedTheAgent || !isSentByAgent(name))
    return std::nullopt;
  // Our parent is only trusted while it is still our parent: once it has gone, its number could be reused.
  pid_t launcher = options_.launcher ? options_.launcher() : 0;
  if (launcher > 1 && sender->pid == launcher)
    return std::nullopt;
  if (options_.agentExecutable) {
    const auto& executable = pinned->executable;
    if (executable && *executable == *options_.agentExecutable)
      return std::nullopt;
  }
  return "sent by " + who + ", which is not the agent";
}

}  // namespace orvanta
