#include "agent/ui/panes/logs_form.h"

#include <chrono>

#include "base/hex.h"
#include "platform/ipc/bus.h"

namespace tarsel {

LogsForm::LogsForm(PaneServices& services) : services_(services) {}

void LogsForm::load() {
  enableLog_ = services_.get(StorageKey::enableLog) == "true";
  uploadLog_ = services_.get(StorageKey::uploadLog) == "true";
  uuid_ = services_.get(StorageKey::uuid).value_or(std::string());
}

void LogsForm::store(StorageKey key, bool on) {
  services_.set(on ? "true" : "false", key);
  services_.post(TarselClientUserEvent{TarselClientUserEvent::SyncFields{}});
}

void LogsForm::enableLogToggled(bool on) {
  if (on == enableLog_)
    return;
  enableLog_ = on;
  store(StorageKey::enableLog, on);
}

void LogsForm::uploadLogToggled(bool on) {
  if (on == uploadLog_)
    return;
  uploadLog_ = on;
  store(StorageKey::uploadLog, on);
}

std::string fileUri(const std::filesystem::path& file) {
  std::string uri = "file://";
  for (const unsigned char c : file.string()) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      orvanta::appendHexByte(uri, c, orvanta::HexCase::upper);
    }
  }
  return uri;
}

bool revealInFileManager(const std::filesystem::path& file,
                         const std::shared_ptr<platform::ipc::Bus>& bus,
                         const std::function<bool(const std::vector<std::string>& argv)>& spawn) {
  using platform::ipc::BusValue;
  if (bus && bus->connected()) {
    const platform::ipc::MethodCall call{
        "org.freedesktop.FileManager1",
        "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1",
        "ShowItems",
        {BusValue::array("s", {BusValue::string(fileUri(file))}), BusValue::string("")}};
    if (bus->call(call, std::chrono::seconds(2)).ok())
      return true;
  }
  return spawn && spawn({"xdg-open", file.parent_path().string()});
}

}  // namespace tarsel
