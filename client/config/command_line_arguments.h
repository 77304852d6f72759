#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/config/proxy_endpoint.h"

namespace orvanta {

// Where the running executable lies, as far as callers care: `installedRootRun` (kind 0) is a root run of an
// executable inside the installed program folder, the copy that serves the login window; every other run is
// `other`.
enum class RunLocationKind { installedRootRun = 0, other = 1 };

// The command line of the support client: options of the form key=value (keys case-sensitive), dash flags,
// and the questions many parts of the client ask about the kind of run. Everything other parts read as text
// or as a switch is kept in the fourteen fields, filled once when the object is made; arguments that match no
// key or flag (the agent's separators "-c", "-u", "-h", "-cc", "-upt" among them) are ignored.
//
// Threads: every operation may be called from any thread. The argument vector never changes; the fields have
// setters (the deep-link handler writes `deeplinkURL` and `deeplinkCode`) and are read and written under a
// lock.
class CommandLineArguments final {
 public:
  // The process's own command line, copied from the kernel's record of it (element 0 included) on first use,
  // with the effective user's name and the path of the running executable. Later changes to the process's
  // argument memory (wiping a password) do not reach the copy.
  static CommandLineArguments& shared();

  // A command line given whole, for tests and tools: `arguments` with element 0, the process's user name and
  // the path of the running executable.
  CommandLineArguments(std::vector<std::string> arguments,
                       std::string userName,
                       std::filesystem::path executablePath);

  // The agent and the relaunch units hand the session code over on an inherited descriptor rather than on the
  // command line or in a unit file, where every local user could read it: "codefd=<n>" names the descriptor.
  // Returns `arguments` with "code=<the code>" added when there is no "code=" argument and descriptor n holds a
  // code of at most 256 bytes (one line ending ignored). n is 3 or above (the agent's pipe), or 0 when standard
  // input is a regular file (the units' private code file). The descriptor is read to its end and then closed;
  // standard input is left open on /dev/null instead. A person still types "code=".
  static std::vector<std::string> withInheritedCode(std::vector<std::string> arguments);

  CommandLineArguments(const CommandLineArguments&) = delete;
  CommandLineArguments& operator=(const CommandLineArguments&) = delete;

  // The rest of the first argument that begins with `key` followed by "=" (possibly empty, possibly holding
  // more "="); later arguments with the same key are never looked at. Nothing without such an argument.
  std::optional<std::string> value(std::string_view key) const;
  // The value read as a switch: after leading blanks, an optional sign and leading zeros, true when the next
  // character is "Y", "y", "T", "t" or a digit 1 to 9 ("true", "yes", "1"); else false (also when empty).
  // Nothing when the option is absent.
  std::optional<bool> boolValue(std::string_view key) const;
  // The whole value as a decimal integer with an optional sign that fits 64 bits; nothing when the option is
  // absent, empty or anything else.
  std::optional<std::int64_t> intValue(std::string_view key) const;
  // Whether an option `key` is present, or one argument equals `key` exactly (flags and verbs).
  bool hasArgument(std::string_view key) const;
  // Every argument as given, element 0 first.
  const std::vector<std::string>& arguments() const { return arguments_; }

  std::optional<std::string> serverId() const;           // server_id
  std::optional<std::string> serverTag() const;          // server_tag
  std::optional<std::string> apiBaseURL() const;         // api_base_url
  std::optional<std::string> latencyUrl() const;         // latency_api_url
  std::optional<std::string> liveApiBaseURL() const;     // live_api_base_url
  std::optional<std::string> liveEdgeApiURL() const;     // live_edge_api_url
  std::optional<std::string> fileLogsLevel() const;      // fileLogsLevel
  std::optional<std::string> consoleLogsLevel() const;   // consoleLogsLevel
  std::optional<std::string> externalLogsLevel() const;  // externalLogsLevel
  std::optional<std::string> proxyURL() const;           // proxy_url
  std::optional<std::string> proxyUsername() const;      // proxy_username
  std::optional<std::string> proxyPassword() const;      // proxy_password
  bool unattended() const;                               // unattended
  bool hideUI() const;                                   // hideUI
  // Not from the command line: the last deep link and the session code taken from it.
  std::optional<std::string> deeplinkURL() const;
  std::optional<std::string> deeplinkCode() const;

  void setServerId(std::optional<std::string> value);
  void setServerTag(std::optional<std::string> value);
  void setApiBaseURL(std::optional<std::string> value);
  void setLatencyUrl(std::optional<std::string> value);
  void setLiveApiBaseURL(std::optional<std::string> value);
  void setLiveEdgeApiURL(std::optional<std::string> value);
  void setFileLogsLevel(std::optional<std::string> value);
  void setConsoleLogsLevel(std::optional<std::string> value);
  void setExternalLogsLevel(std::optional<std::string> value);
  void setProxyURL(std::optional<std::string> value);
  void setProxyUsername(std::optional<std::string> value);
  void setProxyPassword(std::optional<std::string> value);
  void setUnattended(bool value);
  void setHideUI(bool value);
  void setDeeplinkURL(std::optional<std::string> value);
  void setDeeplinkCode(std::optional<std::string> value);

  // `proxyURL` read by ProxyEndpoint::parse; nothing without the option or when it names no host.
  std::optional<ProxyEndpoint> proxyEndpoint() const;

  // "-writeuserdata": the execution-status report is written.
  bool writeUserData() const;
  // "-login": started by the login unit.
  bool isLoginRun() const;
  // "-prelogin"; otherwise a root run that is not a service run.
  bool isPreloginRun() const;
  bool isCurrentUserRoot() const;
  // Started by the agent: element 0 contains "Tarsel", or "-service" is present.
  bool isServiceRun() const;
  bool isTarselClient() const { return isServiceRun(); }
  // "-tarselRestarted" in a service run.
  bool isTarselRestarted() const;
  // "-tarselConfig".
  bool doShowTarselConfig() const;
  RunLocationKind runLocationKind() const;

  // The running executable (the process's, for the shared instance).
  const std::filesystem::path& executablePath() const { return executablePath_; }

 private:
  struct Fields {
    std::optional<std::string> serverId;
    std::optional<std::string> serverTag;
    std::optional<std::string> apiBaseURL;
    std::optional<std::string> latencyUrl;
    std::optional<std::string> liveApiBaseURL;
    std::optional<std::string> liveEdgeApiURL;
    std::optional<std::string> fileLogsLevel;
    std::optional<std::string> consoleLogsLevel;
    std::optional<std::string> externalLogsLevel;
    std::optional<std::string> proxyURL;
    std::optional<std::string> proxyUsername;
    std::optional<std::string> proxyPassword;
    bool unattended = false;
    bool hideUI = false;
    std::optional<std::string> deeplinkURL;
    std::optional<std::string> deeplinkCode;
  };

  bool hasFlag(std::string_view flag) const;
  template <typename T>
  T get(T Fields::*field) const;
  template <typename T>
  void set(T Fields::*field, T value);

  const std::vector<std::string> arguments_;
  const std::string userName_;
  const std::filesystem::path executablePath_;

  mutable std::mutex mutex_;
  Fields fields_;
};

}  // namespace orvanta
