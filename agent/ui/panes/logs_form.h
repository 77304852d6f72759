#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/ui/panes/pane_services.h"

namespace platform::ipc {
class Bus;
}

namespace tarsel {

// The logs pane's rules: the two logging switches, stored as "true" or "false" and reported to the server at
// once, and the device identifier the uploads carry. Main thread only.
class LogsForm {
 public:
  explicit LogsForm(PaneServices& services);

  // Each time the pane is put on screen; only exactly "true" counts as on.
  void load();
  void enableLogToggled(bool on);
  void uploadLogToggled(bool on);

  bool enableLog() const { return enableLog_; }
  bool uploadLog() const { return uploadLog_; }
  const std::string& uuid() const { return uuid_; }
  // The log-file button shows when today's file is known and works while file logging is on.
  bool showLogsEnabled() const { return enableLog_; }

 private:
  void store(StorageKey key, bool on);

  PaneServices& services_;
  bool enableLog_ = false;
  bool uploadLog_ = false;
  std::string uuid_;
};

// The file's "file://" address, every byte but unreserved ones and "/" percent-encoded.
std::string fileUri(const std::filesystem::path& file);

// Shows a file in the desktop's file manager: the file manager's ShowItems call on the session bus selects
// it; without a bus or when that call fails, `xdg-open` opens its folder (as an argument vector, never a
// shell line). False when neither worked.
bool revealInFileManager(const std::filesystem::path& file,
                         const std::shared_ptr<platform::ipc::Bus>& bus,
                         const std::function<bool(const std::vector<std::string>& argv)>& spawn);

}  // namespace tarsel
