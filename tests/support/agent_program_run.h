#pragma once

// The agent program as a person starts it, for the tests: a folder of its own with a home, a private runtime
// folder and the shared support folder (its Config.plist with the file log on), its delivered settings file,
// and the log file of each run. The display and the session bus are the test process's own unless `set`
// says otherwise.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/eventually.h"

namespace orvanta::test {

class AgentProgramRun final {
 public:
  AgentProgramRun() {
    char pattern[] = "/tmp/tarsel-program-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
      return;
    root_ = pattern;
    for (const char* folder : {"base/OrvantaTarsel", "run", "home/.config", "bin"}) {
      std::filesystem::create_directories(root_ / folder);
      ::chmod((root_ / folder).c_str(), 0700);
    }
    ::chmod((root_ / "base").c_str(), 0700);
    writeSettings(nlohmann::json::object());
    writeConfig({{"enableLog", "true"}});
  }
  ~AgentProgramRun() {
    for (pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (!root_.empty())
      std::filesystem::remove_all(root_);
  }
  AgentProgramRun(const AgentProgramRun&) = delete;
  AgentProgramRun& operator=(const AgentProgramRun&) = delete;

  bool ready() const { return !root_.empty(); }
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path dataFolder() const { return root_ / "base" / "OrvantaTarsel"; }
  std::filesystem::path runtimeFolder() const { return root_ / "run"; }
  // Comes first on the program's PATH: stand-ins of the tools it runs go here.
  std::filesystem::path binFolder() const { return root_ / "bin"; }

  // The settings the agent is delivered with (ORVANTA_AGENT_CONFIG).
  void writeSettings(const nlohmann::json& settings) {
    const auto file = root_ / "agent.json";
    std::ofstream(file, std::ios::trunc) << settings.dump();
    ::chmod(file.c_str(), 0600);
  }
  // The agent's configuration file, as an XML property list of texts.
  void writeConfig(const std::map<std::string, std::string>& values) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (const auto& [key, value] : values)
      text += "<key>" + key + "</key><string>" + value + "</string>";
    text += "</dict></plist>\n";
    std::ofstream(dataFolder() / "Config.plist", std::ios::trunc) << text;
  }

  // Sets (or, with none, leaves out) a variable of the program's environment for the next starts.
  void set(const std::string& name, std::optional<std::string> value) { overrides_[name] = std::move(value); }

  std::vector<std::string> environment() const {
    std::map<std::string, std::optional<std::string>> variables{
        {"PATH", binFolder().string() + ":/usr/bin:/bin"},
        {"HOME", (root_ / "home").string()},
        {"XDG_CONFIG_HOME", (root_ / "home" / ".config").string()},
        {"XDG_RUNTIME_DIR", runtimeFolder().string()},
        {"ORVANTA_SHARED_BASE", (root_ / "base").string()},
        {"ORVANTA_AGENT_CONFIG", (root_ / "agent.json").string()},
        {"QT_QPA_PLATFORM", "xcb"},
    };
    for (const char* name :
         {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(name))
        variables[name] = value;
    for (const auto& [name, value] : overrides_)
      variables[name] = value;
    std::vector<std::string> environment;
    for (const auto& [name, value] : variables)
      if (value)
        environment.push_back(name + "=" + *value);
    return environment;
  }

  // Starts `program` with the arguments; -1 when it could not be started.
  pid_t start(const std::string& program, std::vector<std::string> arguments = {"fileLogsLevel=Trace"}) {
    auto environment = this->environment();
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
      return -1;
    running_.push_back(pid);
    return pid;
  }

  // The exit status of a started copy (128 + signal when a signal ended it), none while it still runs after
  // `timeout`.
  std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    int status = 0;
    if (!eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout))
      return std::nullopt;
    std::erase(running_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Ends a started copy as the desktop does at logout.
  std::optional<int> stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    return waitForExit(pid, std::chrono::seconds(30));
  }

  // Every log file so far, or the one of `pid` (its name ends in "-<pid>.log").
  std::string log(std::optional<pid_t> pid = std::nullopt) const {
    std::error_code error;
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder() / "logs", error)) {
      if (pid && !entry.path().filename().string().ends_with("-" + std::to_string(*pid) + ".log"))
        continue;
      std::ifstream in(entry.path());
      std::stringstream content;
      content << in.rdbuf();
      text += content.str();
    }
    return text;
  }
  // The file output writes every 5 s.
  bool logShows(const std::string& text, std::optional<pid_t> pid = std::nullopt) const {
    return eventually([&] { return log(pid).find(text) != std::string::npos; }, std::chrono::seconds(30));
  }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> overrides_;
  std::vector<pid_t> running_;
};

}  // namespace orvanta::test
