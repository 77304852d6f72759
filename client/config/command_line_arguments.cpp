#include "client/config/command_line_arguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include "base/file_io.h"
#include "client/framework/system/build_info.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kRootUserName = "root";

// The kernel's copy of this process's argument vector: every argument ends with a zero byte.
std::vector<std::string> processArguments() {
  std::vector<std::string> arguments;
  int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return arguments;
  std::string data;
  file_io::readToEnd(fd, data, std::size_t{1} << 24);
  ::close(fd);
  std::size_t start = 0;
  while (start < data.size()) {
    auto end = data.find('\0', start);
    if (end == std::string::npos)
      end = data.size();
    arguments.emplace_back(data, start, end - start);
    start = end + 1;
  }
  return arguments;
}

std::filesystem::path runningExecutable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

// The platform's reading of a text as a switch.
bool readsAsTrue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    ++i;
  while (i < text.size() && text[i] == '0')
    ++i;
  if (i == text.size())
    return false;
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool isInside(const std::filesystem::path& file, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  if (folder.empty() || folder.front() != '/')
    return false;
  const std::string path = file.lexically_normal().native();
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// The relaunch units have the service manager open the code file as standard input; a terminal or a pipe there
// is a person's or another program's, never read for a code.
bool standardInputIsAFile() {
  struct stat info {};
  return ::fstat(0, &info) == 0 && S_ISREG(info.st_mode);
}

// Standard input stays open, on nothing, so that no file opened later takes descriptor 0.
void detachStandardInput() {
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing < 0)
    return;
  ::dup2(nothing, 0);
  ::close(nothing);
}

}  // namespace

CommandLineArguments& CommandLineArguments::shared() {
  static CommandLineArguments* instance = new CommandLineArguments(
      withInheritedCode(processArguments()), Logging::currentUserName(), runningExecutable());
  return *instance;
}

std::vector<std::string> CommandLineArguments::withInheritedCode(std::vector<std::string> arguments) {
  constexpr std::string_view kKey = "codefd=";
  constexpr std::size_t kMaximumCode = 256;
  std::optional<int> descriptor;
  bool typed = false;
  for (const auto& argument : arguments) {
    if (argument.rfind("code=", 0) == 0)
      typed = true;
    if (!descriptor && argument.rfind(kKey, 0) == 0) {
      const auto number = parseDecimalInteger(std::string_view(argument).substr(kKey.size()));
      if (number && (*number >= 3 || (*number == 0 && standardInputIsAFile())))
        descriptor = *number;
    }
  }
  if (!descriptor)
    return arguments;
  std::string code;
  const int status = file_io::readToEnd(*descriptor, code, kMaximumCode + 2);
  if (*descriptor == 0)
    detachStandardInput();
  else
    ::close(*descriptor);
  if (!code.empty() && code.back() == '\n')
    code.pop_back();
  if (!code.empty() && code.back() == '\r')
    code.pop_back();
  if (typed || status != 0 || code.empty() || code.size() > kMaximumCode ||
      code.find_first_of(std::string_view("\0\n", 2)) != std::string::npos)
    return arguments;
  arguments.push_back("code=" + code);
  return arguments;
}

CommandLineArguments::CommandLineArguments(std::vector<std::string> arguments,
                                           std::string userName,
                                           std::filesystem::path executablePath)
    : arguments_(std::move(arguments)),
      userName_(std::move(userName)),
      executablePath_(std::move(executablePath)) {
  const std::pair<const char*, std::optional<std::string> Fields::*> texts[] = {
      {"server_id", &Fields::serverId},
      {"server_tag", &Fields::serverTag},
      {"api_base_url", &Fields::apiBaseURL},
      {"latency_api_url", &Fields::latencyUrl},
      {"live_api_base_url", &Fields::liveApiBaseURL},
      {"live_edge_api_url", &Fields::liveEdgeApiURL},
      {"fileLogsLevel", &Fields::fileLogsLevel},
      {"consoleLogsLevel", &Fields::consoleLogsLevel},
      {"externalLogsLevel", &Fields::externalLogsLevel},
      {"proxy_url", &Fields::proxyURL},
      {"proxy_username", &Fields::proxyUsername},
      {"proxy_password", &Fields::proxyPassword},
  };
  for (const auto& [key, field] : texts) {
    if (auto text = value(key))
      fields_.*field = std::move(text);
  }
  if (auto unattended = boolValue("unattended"))
    fields_.unattended = *unattended;
  if (auto hideUI = boolValue("hideUI"))
    fields_.hideUI = *hideUI;
}

std::optional<std::string> CommandLineArguments::value(std::string_view key) const {
  for (const auto& argument : arguments_) {
    if (argument.size() > key.size() && argument.compare(0, key.size(), key) == 0 &&
        argument[key.size()] == '=')
      return argument.substr(key.size() + 1);
  }
  return std::nullopt;
}

std::optional<bool> CommandLineArguments::boolValue(std::string_view key) const {
  auto text = value(key);
  if (!text)
    return std::nullopt;
  return readsAsTrue(*text);
}

std::optional<std::int64_t> CommandLineArguments::intValue(std::string_view key) const {
  auto text = value(key);
  if (!text)
    return std::nullopt;
  return parseDecimalInteger64(*text);
}

bool CommandLineArguments::hasArgument(std::string_view key) const {
  return value(key).has_value() || hasFlag(key);
}

bool CommandLineArguments::hasFlag(std::string_view flag) const {
  for (const auto& argument : arguments_) {
    if (argument == flag)
      return true;
  }
  return false;
}

template <typename T>
T CommandLineArguments::get(T Fields::*field) const {
  std::lock_guard lock(mutex_);
  return fields_.*field;
}

template <typename T>
void CommandLineArguments::set(T Fields::*field, T value) {
  std::lock_guard lock(mutex_);
  fields_.*field = std::move(value);
}

std::optional<std::string> CommandLineArguments::serverId() const {
  return get(&Fields::serverId);
}
std::optional<std::string> CommandLineArguments::serverTag() const {
  return get(&Fields::serverTag);
}
std::optional<std::string> CommandLineArguments::apiBaseURL() const {
  return get(&Fields::apiBaseURL);
}
std::optional<std::string> CommandLineArguments::latencyUrl() const {
  return get(&Fields::latencyUrl);
}
std::optional<std::string> CommandLineArguments::liveApiBaseURL() const {
  return get(&Fields::liveApiBaseURL);
}
std::optional<std::string> CommandLineArguments::liveEdgeApiURL() const {
  return get(&Fields::liveEdgeApiURL);
}
std::optional<std::string> CommandLineArguments::fileLogsLevel() const {
  return get(&Fields::fileLogsLevel);
}
std::optional<std::string> CommandLineArguments::consoleLogsLevel() const {
  return get(&Fields::consoleLogsLevel);
}
std::optional<std::string> CommandLineArguments::externalLogsLevel() const {
  return get(&Fields::externalLogsLevel);
}
std::optional<std::string> CommandLineArguments::proxyURL() const {
  return get(&Fields::proxyURL);
}
std::optional<std::string> CommandLineArguments::proxyUsername() const {
  return get(&Fields::proxyUsername);
}
std::optional<std::string> CommandLineArguments::proxyPassword() const {
  return get(&Fields::proxyPassword);
}
bool CommandLineArguments::unattended() const {
  return get(&Fields::unattended);
}
bool CommandLineArguments::hideUI() const {
  return get(&Fields::hideUI);
}
std::optional<std::string> CommandLineArguments::deeplinkURL() const {
  return get(&Fields::deeplinkURL);
}
std::optional<std::string> CommandLineArguments::deeplinkCode() const {
  return get(&Fields::deeplinkCode);
}

void CommandLineArguments::setServerId(std::optional<std::string> value) {
  set(&Fields::serverId, std::move(value));
}
void CommandLineArguments::setServerTag(std::optional<std::string> value) {
  set(&Fields::serverTag, std::move(value));
}
void CommandLineArguments::setApiBaseURL(std::optional<std::string> value) {
  set(&Fields::apiBaseURL, std::move(value));
}
void CommandLineArguments::setLatencyUrl(std::optional<std::string> value) {
  set(&Fields::latencyUrl, std::move(value));
}
void CommandLineArguments::setLiveApiBaseURL(std::optional<std::string> value) {
  set(&Fields::liveApiBaseURL, std::move(value));
}
void CommandLineArguments::setLiveEdgeApiURL(std::optional<std::string> value) {
  set(&Fields::liveEdgeApiURL, std::move(value));
}
void CommandLineArguments::setFileLogsLevel(std::optional<std::string> value) {
  set(&Fields::fileLogsLevel, std::move(value));
}
void CommandLineArguments::setConsoleLogsLevel(std::optional<std::string> value) {
  set(&Fields::consoleLogsLevel, std::move(value));
}
void CommandLineArguments::setExternalLogsLevel(std::optional<std::string> value) {
  set(&Fields::externalLogsLevel, std::move(value));
}
void CommandLineArguments::setProxyURL(std::optional<std::string> value) {
  set(&Fields::proxyURL, std::move(value));
}
void CommandLineArguments::setProxyUsername(std::optional<std::string> value) {
  set(&Fields::proxyUsername, std::move(value));
}
void CommandLineArguments::setProxyPassword(std::optional<std::string> value) {
  set(&Fields::proxyPassword, std::move(value));
}
void CommandLineArguments::setUnattended(bool value) {
  set(&Fields::unattended, value);
}
void CommandLineArguments::setHideUI(bool value) {
  set(&Fields::hideUI, value);
}
void CommandLineArguments::setDeeplinkURL(std::optional<std::string> value) {
  set(&Fields::deeplinkURL, std::move(value));
}
void CommandLineArguments::setDeeplinkCode(std::optional<std::string> value) {
  set(&Fields::deeplinkCode, std::move(value));
}

std::optional<ProxyEndpoint> CommandLineArguments::proxyEndpoint() const {
  auto text = proxyURL();
  return text ? ProxyEndpoint::parse(*text) : std::nullopt;
}

bool CommandLineArguments::writeUserData() const {
  return hasFlag("-writeuserdata");
}

bool CommandLineArguments::isLoginRun() const {
  return hasFlag("-login");
}

bool CommandLineArguments::isPreloginRun() const {
  if (hasFlag("-prelogin"))
    return true;
  return isCurrentUserRoot() && !isServiceRun();
}

bool CommandLineArguments::isCurrentUserRoot() const {
  return userName_ == kRootUserName;
}

bool CommandLineArguments::isServiceRun() const {
  bool agentPath = !arguments_.empty() && arguments_.front().find("Tarsel") != std::string::npos;
  return agentPath || hasFlag("-service");
}

bool CommandLineArguments::isTarselRestarted() const {
  return hasFlag("-tarselRestarted") && isServiceRun();
}

bool CommandLineArguments::doShowTarselConfig() const {
  return hasFlag("-tarselConfig");
}

RunLocationKind CommandLineArguments::runLocationKind() const {
  if (isCurrentUserRoot() && isInside(executablePath_, BuildInfo::main().programFolder))
    return RunLocationKind::installedRootRun;
  return RunLocationKind::other;
}

}  // namespace orvanta
