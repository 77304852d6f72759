#pragma once

#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QSocketNotifier;

namespace tarsel {

// How a second start of the agent ("OrvantaTarsel configure", the desktop's menu entry) asks the running copy
// to open its configure window: it connects to a Unix socket in the folder of the single-instance lock (the
// user's own, which nobody else may enter). A connection is the whole request; nothing is read from it.
class ConfigureRequests final : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kFileName = "OrvantaTarsel.configure";

  // Listens in `folder` (the copy holding the single-instance lock, so a socket left there is a dead copy's)
  // and runs `open` for each request on the main thread. `error` gets why it could not listen.
  ConfigureRequests(const std::filesystem::path& folder, std::function<void()> open, std::string* error);
  ~ConfigureRequests() override;

  bool listening() const { return fd_ >= 0; }

  // Connects to the copy listening in `folder`, trying again until `wait` has passed (a copy that was just
  // started may not listen yet). Whether the request reached it.
  static bool send(const std::filesystem::path& folder, std::chrono::milliseconds wait);

 private:
  std::filesystem::path path_;
  std::function<void()> open_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tarsel
