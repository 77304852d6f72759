#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "agent/service/tarsel_client_model.h"

class QCoreApplication;
class QTranslator;

namespace orvanta {
class CommandLineArguments;
}

namespace tarsel {

class Logging;

// The agent's single-instance rule: an exclusive, non-blocking flock on one file of the user's own. The file
// lies in $XDG_RUNTIME_DIR when that is an absolute folder of ours that nobody else may write, else in the
// agent's 0700 data folder; never in a shared folder, where another user could hold the lock and keep the
// agent from starting. The lock ends with the process (or `release`), so a crashed copy never blocks the next.
class SingleInstanceLock final {
 public:
  enum class Outcome { acquired, heldElsewhere, unavailable };

  static constexpr std::string_view kFileName = "OrvantaTarsel.lock";

  // The folder for the lock file: the runtime folder when usable, else `dataFolder`.
  static std::optional<std::filesystem::path> chooseFolder(
      const char* runtimeDirectory,
      const std::optional<std::filesystem::path>& dataFolder);

  SingleInstanceLock() = default;
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
  ~SingleInstanceLock();

  // Takes the lock on `folder`/kFileName. `error` gets the reason of `unavailable`.
  Outcome acquire(const std::filesystem::path& folder, std::string* error = nullptr);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The policy given on the command line as "policy=<raw>": only the three exact raw texts count.
std::optional<SessionPromptPolicy> commandLinePolicy(const orvanta::CommandLineArguments& arguments);

// Applies "consoleLogsLevel" and "fileLogsLevel" to the outputs "Console" and "File" when the level parser
// accepts them, each logged (info, "AppDelegate") with the option's raw text; other values are ignored quietly.
void applyCommandLineLogVerbosity(const orvanta::CommandLineArguments& arguments, Logging& logging);

// Installs the translator that answers the views' text keys (`qsTrId`) from the client's translation tables in
// the user's language: the agent's windows (configure panes, update window, uninstall views) name their texts
// by those keys. The translator belongs to `application`.
QTranslator* installViewTexts(QCoreApplication& application);

}  // namespace tarsel
