#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ipc {
class Bus;
}

namespace orvanta {

// Asks the desktop for files to send through its file chooser (the desktop portal's FileChooser on the
// session bus): several files at once, no folders. The portal answers on the request object it names after
// our connection and a token of ours, so the answer is subscribed to before the question is asked.
// Thread-safe; `done` runs once, on the bus thread.
class PortalFileChooser final {
 public:
  static constexpr const char* kService = "org.freedesktop.portal.Desktop";
  static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
  static constexpr const char* kInterface = "org.freedesktop.portal.FileChooser";
  static constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

  // The chosen files as "file:" addresses, in the chooser's order; empty when the user cancelled; nothing when
  // there is no chooser to ask (no bus, no portal on it, a call or an answer that failed), so that the caller
  // can offer another.
  using Done = std::function<void(std::optional<std::vector<std::string>> uris)>;

  explicit PortalFileChooser(std::shared_ptr<platform::ipc::Bus> bus) : bus_(std::move(bus)) {}

  void chooseFiles(const std::string& title, Done done);

  // The request object the portal uses for `token` on the connection named `uniqueName` (":1.42").
  static std::string requestPath(const std::string& uniqueName, const std::string& token);

 private:
  std::shared_ptr<platform::ipc::Bus> bus_;
};

}  // namespace orvanta
