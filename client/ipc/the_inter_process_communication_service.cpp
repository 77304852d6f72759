#include "client/ipc/the_inter_process_communication_service.h"

#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kComponent = "RPC";

}  // namespace

TheInterProcessCommunicationService::TheInterProcessCommunicationService(
    std::shared_ptr<platform::ipc::Bus> bus,
    Executor callbackExecutor,
    InterProcessSenderCheck senderCheck,
    std::string bundleName)
    : bus_(std::move(bus)),
      callbackExecutor_(std::move(callbackExecutor)),
      senderCheck_(std::move(senderCheck)),
      prefix_("[" + bundleName + "]") {
  if (!bus_) {
    Logging::shared().logger().error(
        kComponent, prefix_ + "No session bus: messages with the agent can be neither sent nor received");
    return;
  }
  // A sender's identity is kept for the life of its name: forgotten when the name leaves the bus.
  departures_ = bus_->subscribeSignal(
      {platform::ipc::kBusDaemonPath, platform::ipc::kBusDaemonName, platform::ipc::kNameOwnerChanged},
      [check = senderCheck_](const platform::ipc::SignalMessage& signal) {
        if (signal.sender != platform::ipc::kBusDaemonName || signal.arguments.size() != 3 ||
            !signal.arguments[0].isText() || !signal.arguments[2].isText() ||
            !signal.arguments[2].asText().empty())
          return;
        check.forget(signal.arguments[0].asText());
      });
}

TheInterProcessCommunicationService::~TheInterProcessCommunicationService() {
  departures_.reset();
  std::map<InterProcessMessageName, Subscription> subscriptions;
  {
    std::lock_guard lock(mutex_);
    subscriptions.swap(subscriptions_);
  }
  // The registrations end here, outside the lock.
}

void TheInterProcessCommunicationService::log(std::string message) {
  Logging::shared().logger().debug(kComponent, prefix_ + std::move(message));
}

void TheInterProcessCommunicationService::warn(std::string message) {
  Logging::shared().logger().warning(kComponent, prefix_ + std::move(message));
}

void TheInterProcessCommunicationService::post(InterProcessMessageName name, InterProcessPayload data) {
  const std::string member(rawValue(name));
  if (!bus_ || !bus_->emitSignal(kPath, kInterface, member, {encodeInterProcessPayload(data)})) {
    warn("Could not send notification " + member + ": the session bus is not available");
    return;
  }
  log("Sent notification " + member + " [\"data\": " + describeInterProcessPayload(data) + "]");
}

void TheInterProcessCommunicationService::subscribe(InterProcessMessageName name,
                                                    InterProcessCallback callback) {
  std::lock_guard serial(subscribing_);
  log(" Subscribing for notification: " + std::string(rawValue(name)));
  // Replacing: the bus never holds two matches of this service for one name.
  removeSubscription(name);
  std::uint64_t token = 0;
  {
    std::lock_guard lock(mutex_);
    token = nextToken_++;
    subscriptions_[name] = Subscription{token, std::move(callback), nullptr};
  }
  if (!bus_)
    return;
  std::weak_ptr<TheInterProcessCommunicationService> weak = weak_from_this();
  auto registration = bus_->subscribeSignal(
      {kPath, kInterface, std::string(rawValue(name))},
      [weak, name, token, executor = callbackExecutor_](const platform::ipc::SignalMessage& message) {
        executor([weak, name, token, message] {
          if (auto self = weak.lock())
            self->handle(name, token, message);
        });
      });
  if (!registration) {
    warn("Could not subscribe for notification: " + std::string(rawValue(name)));
    return;
  }
  std::lock_guard lock(mutex_);
  auto found = subscriptions_.find(name);
  if (found != subscriptions_.end() && found->second.token == token)
    found->second.registration = std::move(registration);
}

void TheInterProcessCommunicationService::unsubscribe(InterProcessMessageName name) {
  std::lock_guard serial(subscribing_);
  removeSubscription(name);
}

void TheInterProcessCommunicationService::removeSubscription(InterProcessMessageName name) {
  log(" Unsubscribing for notification: " + std::string(rawValue(name)));
  std::unique_ptr<platform::ipc::BusRegistration> registration;
  {
    std::lock_guard lock(mutex_);
    auto found = subscriptions_.find(name);
    if (found == subscriptions_.end())
      return;
    registration = std::move(found->second.registration);
    subscriptions_.erase(found);
  }
  // Waits for the bus thread: afterwards no new delivery starts, and those already handed to the executor
  // find their token gone.
  registration.reset();
}

bool TheInterProcessCommunicationService::isCurrent(InterProcessMessageName name, std::uint64_t token) {
  std::lock_guard lock(mutex_);
  auto found = subscriptions_.find(name);
  return found != subscriptions_.end() && found->second.token == token;
}

void TheInterProcessCommunicationService::handle(InterProcessMessageName name,
                                                 std::uint64_t token,
                                                 const platform::ipc::SignalMessage& message) {
  if (!isCurrent(name, token))
    return;
  const std::string member(rawValue(name));
  auto decoded = message.argumentsRead
                     ? decodeInterProcessPayload(message.arguments)
                     : DecodedInterProcessPayload{std::nullopt, "the message cannot be read"};
  log("Received notification: " + member +
      ". Data: " + (decoded.payload ? describeInterProcessPayload(*decoded.payload) : "[]"));

  const bool ownPost = bus_ && message.sender == bus_->uniqueName();
  if (!ownPost) {
    if (auto refusal = senderCheck_.refusal(name, message.sender, message.senderCredentials)) {
      warn("Ignoring notification " + member + ": " + *refusal);
      return;
    }
  }
  if (!decoded.payload) {
    warn("Ignoring notification " + member + ": " + decoded.error);
    return;
  }
  InterProcessCallback callback;
  {
    std::lock_guard lock(mutex_);
    auto found = subscriptions_.find(name);
    if (found == subscriptions_.end() || found->second.token != token)
      return;
    callback = found->second.callback;
  }
  if (callback)
    callback(*decoded.payload);
}

}  // namespace orvanta
