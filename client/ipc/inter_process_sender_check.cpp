#include "client/ipc/inter_process_sender_check.h"

#include <unistd.h>

namespace orvanta {

namespace {

std::optional<std::filesystem::path> executableOfProcess(pid_t pid) {
  std::error_code error;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  if (error)
    return std::nullopt;
  return target;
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
  return InterProcessSenderCheck(
      Options{getuid(), true, std::move(agentExecutable), [] { return getppid(); }, executableOfProcess, std::nullopt});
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

InterProcessSenderCheck::InterProcessSenderCheck(Options options) : options_(std::move(options)) {}

std::optional<std::string> InterProcessSenderCheck::refusal(
    InterProcessMessageName name,
    const std::optional<platform::ipc::PeerCredentials>& sender) const {
  if (!sender)
    return "the bus cannot tell who sent it";
  const std::string who =
      "process " + std::to_string(sender->pid) + " of user " + std::to_string(sender->uid);
  if (sender->uid != options_.ownUser)
    return "sent by " + who + ", not by our user";
  if (options_.clientExecutable && !isSentByAgent(name)) {
    // Any process of our user could claim to be the client; only the configured program is.
    auto executable = options_.executableOf ? options_.executableOf(sender->pid) : std::nullopt;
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
  if (options_.agentExecutable && options_.executableOf) {
    auto executable = options_.executableOf(sender->pid);
    if (executable && *executable == *options_.agentExecutable)
      return std::nullopt;
  }
  return "sent by " + who + ", which is not the agent";
}

}  // namespace orvanta
