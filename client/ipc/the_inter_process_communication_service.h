#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/executor.h"
#include "client/framework/services/service_base.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/ipc/inter_process_sender_check.h"
#include "platform/ipc/bus.h"

namespace orvanta {

// The messages with the agent as signals on the session bus: object path `kPath`, interface `kInterface`,
// member = the message name, one argument "a{sv}" = the payload. Every process on the bus that subscribes to
// a name receives every post of it, the poster included.
//
// Received messages are checked (`InterProcessSenderCheck`; our own posts always pass) and their payload read
// on the bus thread's behalf, then handed to the callback on the executor given at creation, one at a time.
// Refused and malformed messages are logged and dropped. Every operation logs under "RPC" at debug, each line
// opening with "[<bundle name>]"; the session code is masked in printed payloads.
//
// Thread: every member may be called from any thread, also from inside a callback.
class TheInterProcessCommunicationService final
    : public ServiceBase,
      public InterProcessCommunicationService,
      public std::enable_shared_from_this<TheInterProcessCommunicationService> {
 public:
  static constexpr const char* kPath = "/com/orvanta/support/ipc";
  static constexpr const char* kInterface = "com.orvanta.support.ipc";

  // `bus` may be null (no session bus): posts are then logged as not sent and nothing arrives.
  TheInterProcessCommunicationService(std::shared_ptr<platform::ipc::Bus> bus,
                                      Executor callbackExecutor,
                                      InterProcessSenderCheck senderCheck,
                                      std::string bundleName);
  ~TheInterProcessCommunicationService() override;

  void post(InterProcessMessageName name, InterProcessPayload data) override;
  void subscribe(InterProcessMessageName name, InterProcessCallback callback) override;
  void unsubscribe(InterProcessMessageName name) override;

 private:
  struct Subscription {
    std::uint64_t token = 0;
    InterProcessCallback callback;
    std::unique_ptr<platform::ipc::BusRegistration> registration;
  };

  void handle(InterProcessMessageName name, std::uint64_t token, const platform::ipc::SignalMessage& message);
  // Logs the unsubscribing line and removes the name's callback and match; `subscribing_` is held.
  void removeSubscription(InterProcessMessageName name);
  bool isCurrent(InterProcessMessageName name, std::uint64_t token);
  void log(std::string message);
  void warn(std::string message);

  const std::shared_ptr<platform::ipc::Bus> bus_;
  const Executor callbackExecutor_;
  const InterProcessSenderCheck senderCheck_;
  const std::string prefix_;  // "[<bundle name>]"
  std::unique_ptr<platform::ipc::BusRegistration> departures_;

  std::mutex subscribing_;  // one subscribe or unsubscribe at a time; never taken on the bus thread
  std::mutex mutex_;        // guards the fields below; never held while calling out
  std::uint64_t nextToken_ = 1;
  std::map<InterProcessMessageName, Subscription> subscriptions_;
};

}  // namespace orvanta
