#include "agent/service/the_launch_ctl_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "client/logging/logging.h"

extern char** environ;

namespace tarsel {
namespace {

constexpr std::string_view kLaunchCtlServiceComponent = "TheLaunchCtlService";

std::string_view launchCtlServiceTrimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string without(std::string_view text, std::string_view characters) {
  std::string out;
  for (char c : text)
    if (characters.find(c) == std::string_view::npos)
      out.push_back(c);
  return out;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  if (separator.empty()) {
    parts.push_back(text);
    return parts;
  }
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size())
      return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
        return false;
    i += length;
  }
  return true;
}

}  // namespace

std::map<std::string, std::string> LaunchCtlParser::parse(std::string_view output) const {
  std::map<std::string, std::string> values;
  for (auto line : split(output, lineSeparator)) {
    const auto parts = split(launchCtlServiceTrimmed(line), keyValueSeparator);
    if (parts.size() < 2)
      continue;
    std::string key = without(launchCtlServiceTrimmed(parts[0]), "\"");
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    values[key] = without(launchCtlServiceTrimmed(parts[1]), "\";");
  }
  return values;
}

std::optional<CommandResult> runCommand(const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds limit) {
  if (arguments.empty())
    return std::nullopt;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0)
    return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (auto& argument : copies)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (error != 0) {
    ::close(pipe[0]);
    return std::nullopt;
  }
  constexpr std::size_t kMaximumOutput = 1 << 20;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  CommandResult result;
  std::array<char, 4096> buffer{};
  bool timedOut = false;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd readable{pipe[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready < 0)
      break;
    if (ready == 0)
      continue;
    const auto got = ::read(pipe[0], buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    if (result.output.size() < kMaximumOutput)
      result.output.append(buffer.data(),
                           std::min(static_cast<std::size_t>(got), kMaximumOutput - result.output.size()));
  }
  ::close(pipe[0]);
  if (timedOut)
    ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    orvanta::Logging::shared().logger().warning(kLaunchCtlServiceComponent,
                                                arguments[0] + " did not answer in time and was stopped");
    return std::nullopt;
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TheLaunchCtlService::TheLaunchCtlService(LaunchCtlParser parser)
    : TheLaunchCtlService(std::move(parser), {}) {}

TheLaunchCtlService::TheLaunchCtlService(LaunchCtlParser parser, Options options)
    : parser_(std::move(parser)), options_(std::move(options)) {
  if (!options_.exit)
    options_.exit = [](int status) { std::exit(status); };
  if (options_.unitName && !validUnitName(*options_.unitName)) {
    orvanta::Logging::shared().logger().error(
        kLaunchCtlServiceComponent,
        "\"LaunchUnitName\" is no service unit name; the agent is not handed over to a unit");
    options_.unitName.reset();
  }
}

bool TheLaunchCtlService::validUnitName(std::string_view name) {
  constexpr std::string_view kSuffix = ".service";
  if (name.size() <= kSuffix.size() || name.size() > 255 || name.front() == '-' || !name.ends_with(kSuffix))
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view(":-_.@\\").find(c) != std::string_view::npos;
  });
}

bool TheLaunchCtlService::inBuildTree(const std::string& executable) {
  std::filesystem::path folder = std::filesystem::path(executable).parent_path();
  for (int i = 0; i < 6 && !folder.empty(); ++i) {
    std::error_code error;
    if (std::filesystem::exists(folder / "CMakeCache.txt", error))
      return true;
    if (folder == folder.root_path())
      break;
    folder = folder.parent_path();
  }
  return false;
}

TheLaunchCtlService::Listing TheLaunchCtlService::show() {
  Listing listing;
  if (!options_.unitName)
    return listing;
  auto result =
      runCommand({options_.systemctl, "--user", "show", "--property=MainPID,LoadState", *options_.unitName},
                 options_.commandTimeLimit);
  // A failed call (no user manager to ask) tells nothing about the unit.
  if (!result || result->status != 0 || !validUtf8(result->output))
    return listing;
  listing.usable = true;
  listing.values = parser_.parse(result->output);
  return listing;
}

bool TheLaunchCtlService::isRunningAsService() {
  const auto listing = show();
  if (!listing.usable)
    return true;
  auto pid = listing.values.find("mainpid");
  return pid != listing.values.end() && !pid->second.empty() && pid->second != "0";
}

TheLaunchCtlService::RelaunchResult TheLaunchCtlService::relaunchAsService() {
  auto& logger = orvanta::Logging::shared().logger();
  if (!options_.unitName)
    return RelaunchResult::nothingToDo;
  if (options_.isBuildTreeRun && options_.isBuildTreeRun())
    return RelaunchResult::nothingToDo;
  const auto listing = show();
  if (!listing.usable)
    return RelaunchResult::nothingToDo;
  auto load = listing.values.find("loadstate");
  if (load != listing.values.end() && load->second == "not-found")
    return RelaunchResult::unitMissing;
  auto pid = listing.values.find("mainpid");
  if (pid != listing.values.end() && !pid->second.empty() && pid->second != "0")
    return RelaunchResult::nothingToDo;
  if (options_.releaseSingleInstance)
    options_.releaseSingleInstance();
  auto result = runCommand({options_.systemctl, "--user", "enable", "--now", *options_.unitName},
                           options_.commandTimeLimit);
  if (!result || result->status != 0) {
    logger.error(kLaunchCtlServiceComponent,
                 "systemctl --user enable --now failed: " + (result ? result->output : "not started"));
    if (options_.retakeSingleInstance && !options_.retakeSingleInstance()) {
      // The unit's copy runs after all: it is the agent from now on.
      logger.info(kLaunchCtlServiceComponent,
                  "Another copy of the agent holds the single-instance lock; this one ends");
      options_.exit(0);
      return RelaunchResult::nothingToDo;
    }
    return RelaunchResult::reloadFailed;
  }
  logger.info(kLaunchCtlServiceComponent, "Handed over to the user unit " + *options_.unitName);
  options_.exit(0);
  return RelaunchResult::nothingToDo;
}

void TheLaunchCtlService::disableUnit() {
  if (!options_.unitName)
    return;
  auto result = runCommand({options_.systemctl, "--user", "disable", *options_.unitName});
  if (!result || result->status != 0)
    orvanta::Logging::shared().logger().warning(
        kLaunchCtlServiceComponent,
        "systemctl --user disable failed: " + (result ? result->output : "not started"));
}

}  // namespace tarsel
