#include "platform/net/proxy/pac_evaluator.h"

#include <unistd.h>

#include <filesystem>

#include "base/log/log.h"
#include "platform/net/proxy/run_program.h"

namespace platform::net {
namespace {

constexpr std::string_view kComponent = "PAC";
constexpr const char* kHelperName = "orvanta-pac-helper";

}  // namespace

std::string pacHelperPath() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto beside = executable.parent_path() / kHelperName;
    if (::access(beside.c_str(), X_OK) == 0)
      return beside.string();
  }
  return ORVANTA_PAC_HELPER_BUILD_PATH;
}

std::optional<std::string> evaluatePacScript(const std::string& script,
                                             const std::string& url,
                                             const std::string& host,
                                             const PacLimits& limits) {
  // The target travels as the first two lines of the input.
  if (url.find_first_of("\r\n") != std::string::npos || host.find_first_of("\r\n") != std::string::npos)
    return std::nullopt;
  const std::string input = url + "\n" + host + "\n" + script;
  auto result = runProgram({pacHelperPath(), "--memory-limit", std::to_string(limits.memoryBytes)}, {}, input,
                           limits.time);
  if (!result) {
    platform::log(LogLevel::error, kComponent, "The PAC helper could not be started");
    return std::nullopt;
  }
  if (result->timedOut) {
    platform::log(LogLevel::warning, kComponent, "The PAC script ran past its time limit");
    return std::nullopt;
  }
  if (result->exitCode != 0) {
    std::string reason = result->errors.substr(0, 200);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
      reason.pop_back();
    platform::log(LogLevel::warning, kComponent, "The PAC script failed: " + reason);
    return std::nullopt;
  }
  return result->output;
}

}  // namespace platform::net
