#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/executor.h"
#include "platform/ipc/bus.h"

namespace orvanta {

// The names under which the running client takes deep links from other copies on the session bus.
struct DeepLinkBusNames {
  static constexpr const char* kServiceName = "com.orvanta.support.Orvanta";
  static constexpr const char* kObjectPath = "/com/orvanta/support/Orvanta";
  static constexpr const char* kInterface = "com.orvanta.support.Orvanta.DeepLink";
  static constexpr const char* kOpenURL = "OpenURL";
};

// Longer texts are refused: a session link is a short address, and the text ends up in the log and the
// code rule.
inline constexpr std::size_t kMaxDeepLinkLength = 2048;

// Whether the text is a link of the client's own scheme ("derezudaz:", any letter case).
bool isDeepLinkURL(std::string_view text);

// The link a copy was started with when its only argument (after the program's name) is one; such a copy
// hands the link to a running copy instead of starting a second client.
std::optional<std::string> onlyDeepLinkArgument(const std::vector<std::string>& arguments);

// The running copy's side: owns the client's name on the bus and takes OpenURL(s) from callers of its own
// user. Each accepted link is handed, as text and unchanged, to the handler on the given executor (the main
// queue, where the application delegate's URL handling runs); the code rule is the handler's business.
//
// Thread: created and destroyed on any thread; calls are checked on the bus's thread. Destroying it stops the
// serving; the name goes with the bus connection (the end of the process).
class DeepLinkReceiver final {
 public:
  using Handler = std::function<void(const std::string& url)>;

  struct Options {
    std::shared_ptr<platform::ipc::Bus> bus;
    Handler handler;
    Executor executor;
    uid_t ownUser = 0;
  };

  // Null (logged) when the object cannot be exported or another copy owns the name.
  static std::unique_ptr<DeepLinkReceiver> start(Options options);
  ~DeepLinkReceiver();

  DeepLinkReceiver(const DeepLinkReceiver&) = delete;
  DeepLinkReceiver& operator=(const DeepLinkReceiver&) = delete;

 private:
  struct Shared;
  explicit DeepLinkReceiver(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<platform::ipc::BusRegistration> object_;
};

enum class DeepLinkForwardResult {
  forwarded,      // the running copy took the link
  noRunningCopy,  // nobody owns the name: start normally
  failed,         // a copy runs but did not take it (another user, refused, no answer, not a link)
};

// The second copy's side: hands the link to the copy that owns the client's name, after checking that it
// runs as our own user (a session code is never handed to anybody else).
DeepLinkForwardResult forwardDeepLink(platform::ipc::Bus& bus,
                                      const std::string& url,
                                      uid_t ownUser,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The log form of a link: the scheme only, since the rest carries the session code.
std::string maskedDeepLink(std::string_view url);

}  // namespace orvanta
