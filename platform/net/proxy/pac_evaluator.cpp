#include "platform/net/proxy/pac_evaluator.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "base/log/log.h"
#include "platform/net/proxy/pac_helper_output.h"
#include "platform/net/proxy/pac_helper_protocol.h"
#include "platform/net/proxy/run_program.h"

namespace platform::net {
namespace {

constexpr std::string_view kComponent = "PAC";
constexpr const char* kHelperName = "orvanta-pac-helper";

// One IPv4 address of `name`, or nothing, waited for until `deadline` at most. The look-up runs on a thread
// of its own, which finishes by itself when the wait gives up on it.
std::optional<std::string> lookUp(const std::string& name, std::chrono::steady_clock::time_point deadline) {
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<std::string> address;
  };
  auto state = std::make_shared<State>();
  std::thread([state, name] {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::optional<std::string> address;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0 && found != nullptr) {
      char text[INET_ADDRSTRLEN] = {};
      if (::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text))
        address = text;
    }
    if (found != nullptr)
      ::freeaddrinfo(found);
    std::lock_guard lock(state->mutex);
    state->address = std::move(address);
    state->finished = true;
    state->done.notify_all();
  }).detach();
  std::unique_lock lock(state->mutex);
  state->done.wait_until(lock, deadline, [&] { return state->finished; });
  return state->address;
}

std::string firstLine(const std::string& text) {
  std::string line = text.substr(0, 200);
  const auto end = line.find_first_of("\r\n");
  if (end != std::string::npos)
    line.resize(end);
  return line;
}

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

std::string pacOwnAddress() {
  std::string address = "127.0.0.1";
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
          (entry->ifa_flags & IFF_LOOPBACK) != 0 || (entry->ifa_flags & IFF_UP) == 0)
        continue;
      char text[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
      address = text;
      break;
    }
    ::freeifaddrs(list);
  }
  return address;
}

std::optional<std::string> evaluatePacScript(const std::string& script,
                                             const std::string& url,
                                             const std::string& host,
                                             const PacLimits& limits,
                                             const PacHelperProgram& helper) {
  // The target travels as the first two lines of the input.
  if (url.find_first_of("\r\n") != std::string::npos || host.find_first_of("\r\n") != std::string::npos)
    return std::nullopt;
  const std::string input =
      url + "\n" + host + "\n" + pacOwnAddress() + "\n" + std::to_string(script.size()) + "\n" + script;
  std::vector<std::string> command = helper.command;
  if (command.empty())
    command = {pacHelperPath()};
  command.insert(command.end(), {"--memory-limit", std::to_string(limits.memoryBytes)});

  int lookups = 0;
  std::optional<std::string> answer;
  std::string breach;
  const auto converse = [&](std::string& output, bool ended, std::string& reply,
                            std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      auto read = readPacHelperOutput(output, ended);
      switch (read.kind) {
        case PacHelperRead::Kind::incomplete:
          return true;
        case PacHelperRead::Kind::broken:
          // An empty output of a helper that failed says nothing more than its exit does.
          if (!output.empty())
            breach = read.text;
          return output.empty();
        case PacHelperRead::Kind::answer:
          answer = std::move(read.text);
          output.clear();
          return true;
        case PacHelperRead::Kind::lookup:
          if (++lookups > kPacMaximumLookups) {
            breach = "more than " + std::to_string(kPacMaximumLookups) + " look-ups";
            return false;
          }
          reply += lookUp(read.text, deadline).value_or("") + "\n";
          output.erase(0, read.consumed);
          break;
      }
    }
  };
  auto result = runProgram(command, helper.environment, input, limits.time, converse);
  if (!result) {
    platform::log(LogLevel::error, kComponent, "The PAC helper could not be started");
    return std::nullopt;
  }
  if (result->stopped) {
    platform::log(LogLevel::error, kComponent, "The PAC helper broke its protocol and was ended: " + breach);
    return std::nullopt;
  }
  if (result->timedOut) {
    platform::log(LogLevel::warning, kComponent, "The PAC script ran past its time limit");
    return std::nullopt;
  }
  if (result->signal != 0) {
    platform::log(LogLevel::warning, kComponent,
                  "The PAC helper was ended by signal " + std::to_string(result->signal) +
                      " (a refused system call, an exhausted limit or a crash)");
    return std::nullopt;
  }
  if (result->exitCode != 0) {
    platform::log(LogLevel::warning, kComponent, "The PAC script failed: " + firstLine(result->errors));
    return std::nullopt;
  }
  if (!answer) {
    platform::log(LogLevel::warning, kComponent,
                  "The PAC helper ended without an answer" + (breach.empty() ? "" : ": " + breach));
    return std::nullopt;
  }
  return answer;
}

}  // namespace platform::net
