#include "client/control/deeplink/deep_link_forwarding.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

namespace ipc = platform::ipc;

namespace {

constexpr std::string_view kComponent = "Deep Link";
constexpr std::string_view kScheme = "derezudaz:";

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

bool startsWithScheme(std::string_view text) {
  if (text.size() < kScheme.size())
    return false;
  return std::equal(kScheme.begin(), kScheme.end(), text.begin(), [](char expected, char given) {
    return expected == std::tolower(static_cast<unsigned char>(given));
  });
}

}  // namespace

bool isDeepLinkURL(std::string_view text) {
  return startsWithScheme(text) && text.size() <= kMaxDeepLinkLength;
}

std::optional<std::string> onlyDeepLinkArgument(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2 || !isDeepLinkURL(arguments[1]))
    return std::nullopt;
  return arguments[1];
}

std::string maskedDeepLink(std::string_view url) {
  if (!startsWithScheme(url))
    return "<not a link> (" + std::to_string(url.size()) + ")";
  return std::string(kScheme) + "… (" + std::to_string(url.size()) + ")";
}

// What the bus thread's handler reaches: the options, kept while a call may still be on its way.
struct DeepLinkReceiver::Shared {
  Options options;
};

DeepLinkReceiver::DeepLinkReceiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

DeepLinkReceiver::~DeepLinkReceiver() {
  // Removing the object first: no call reaches the handler once it is gone.
  object_.reset();
}

std::unique_ptr<DeepLinkReceiver> DeepLinkReceiver::start(Options options) {
  if (!options.bus || !options.handler || !options.executor) {
    logger().error(kComponent, "Deep links from other copies cannot be taken: no bus or no handler.");
    return nullptr;
  }
  auto shared = std::make_shared<Shared>(Shared{std::move(options)});
  std::unique_ptr<DeepLinkReceiver> receiver(new DeepLinkReceiver(shared));
  std::weak_ptr<Shared> weak = shared;
  auto& bus = *shared->options.bus;
  receiver->object_ = bus.exportObject(
      DeepLinkBusNames::kObjectPath, DeepLinkBusNames::kInterface,
      [weak](const ipc::IncomingCall& call) -> ipc::MethodResult {
        auto state = weak.lock();
        if (!state)
          return ipc::MethodResult::failure(ipc::kErrorFailed, "the client is ending");
        if (call.member != DeepLinkBusNames::kOpenURL)
          return ipc::MethodResult::failure(ipc::kErrorUnknownMethod, "unknown method");
        // The link carries a session code: only our own user may hand us one.
        const auto credentials = state->options.bus->credentials(call.sender);
        if (!credentials || credentials->uid != state->options.ownUser) {
          logger().warning(kComponent, "Refused a deep link from " + call.sender + ": " +
                                           (credentials ? "uid " + std::to_string(credentials->uid)
                                                        : std::string("unknown sender")));
          return ipc::MethodResult::failure(ipc::kErrorAccessDenied, "not allowed");
        }
        if (!call.argumentsRead || call.arguments.size() != 1 || call.arguments[0].type() != 's' ||
            !isDeepLinkURL(call.arguments[0].asText())) {
          logger().warning(kComponent, "Refused a call from " + call.sender + ": not one link of the scheme");
          return ipc::MethodResult::failure(ipc::kErrorInvalidArgs, "expected one derezudaz: link");
        }
        const std::string url = call.arguments[0].asText();
        logger().info(kComponent, "Deep link from another copy: " + maskedDeepLink(url));
        state->options.executor([weak, url] {
          if (auto target = weak.lock())
            target->options.handler(url);
        });
        return ipc::MethodResult{};
      });
  if (!receiver->object_) {
    logger().error(kComponent, "Cannot serve deep links on the session bus.");
    return nullptr;
  }
  if (!bus.requestName(DeepLinkBusNames::kServiceName)) {
    logger().error(kComponent, std::string("Cannot own the name ") + DeepLinkBusNames::kServiceName +
                                   ": another copy of the client serves deep links.");
    return nullptr;
  }
  logger().info(kComponent, std::string("Serving deep links as ") + DeepLinkBusNames::kServiceName);
  return receiver;
}

DeepLinkForwardResult forwardDeepLink(ipc::Bus& bus,
                                      const std::string& url,
                                      uid_t ownUser,
                                      std::chrono::milliseconds timeout) {
  if (!isDeepLinkURL(url)) {
    logger().warning(kComponent, "Not forwarded, not a link of the scheme: " + maskedDeepLink(url));
    return DeepLinkForwardResult::failed;
  }
  const auto owner = bus.nameOwner(DeepLinkBusNames::kServiceName);
  if (!owner)
    return DeepLinkForwardResult::noRunningCopy;
  const auto credentials = bus.credentials(*owner);
  if (!credentials || credentials->uid != ownUser) {
    logger().error(kComponent, "Not forwarded: the client's name on the bus belongs to " +
                                   (credentials ? "uid " + std::to_string(credentials->uid)
                                                : std::string("an unknown process")));
    return DeepLinkForwardResult::failed;
  }
  // Sent to the unique name checked above, so a copy that took the name in between gets nothing.
  const auto result = bus.call({*owner,
                                DeepLinkBusNames::kObjectPath,
                                DeepLinkBusNames::kInterface,
                                DeepLinkBusNames::kOpenURL,
                                {ipc::BusValue::string(url)}},
                               timeout);
  if (!result.ok()) {
    // The owner left between the look-up and the call: nobody runs any more.
    if (result.errorName == ipc::kErrorServiceUnknown && !bus.nameOwner(DeepLinkBusNames::kServiceName))
      return DeepLinkForwardResult::noRunningCopy;
    logger().error(kComponent, "The running copy did not take the deep link: " + result.errorName);
    return DeepLinkForwardResult::failed;
  }
  logger().info(kComponent, "Handed the deep link to the running copy: " + maskedDeepLink(url));
  return DeepLinkForwardResult::forwarded;
}

}  // namespace orvanta
