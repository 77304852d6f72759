#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "client/control/events/client_model.h"
#include "client/ipc/inter_process_payload.h"
#include "client/framework/models/application_model.h"
#include "client/framework/models/session_model.h"

namespace orvanta {

class EventDispatchService;
class MainQueue;
class Services;

// The client's answers to the agent's messages, in the copy of the client that runs inside the agent. Each
// message turns into events for the loops (sent asynchronously, in the order given) or an answer posted back.
// Handlers run where the inter-process service delivers (the main thread) and read the models when called.
class InterProcessCommunication {
 public:
  static constexpr std::string_view kComponent = "ApplicationLifecycleDelegate";

  struct Options {
    // Where events go; the registry's event dispatch when empty.
    std::shared_ptr<EventDispatchService> eventDispatch{};
    // Where the file-transfer window is shown; inline when null.
    MainQueue* mainQueue = nullptr;
    // Brings the file-transfer window to the front, or makes and shows it. Nothing happens without one.
    std::function<void()> showFileTransferWindow{};
  };

  InterProcessCommunication();
  explicit InterProcessCommunication(Options options);
  virtual ~InterProcessCommunication() = default;

  InterProcessCommunication(const InterProcessCommunication&) = delete;
  InterProcessCommunication& operator=(const InterProcessCommunication&) = delete;

  // Subscribes one handler per agent message with the registry's inter-process service. The handlers keep
  // the registry weakly and the options by copy.
  virtual void registerHandlers(const std::shared_ptr<Services>& services);

 private:
  Options options_;
};

// A session runs or is being brought up: the session is pausing, resuming, started or paused; failing that,
// the client is authorizing, validating the device, connecting, connected or confirming the end.
bool hasActiveClientSession(const std::optional<SessionModel>& session,
                            const std::optional<ClientModel>& client);

// The nine entries of "sessionStateResponse": eight flags from the session's state (all false without a
// session model) and "sessioncode", the session identifier or the empty text.
InterProcessPayload sessionStateResponsePayload(const std::optional<SessionModel>& session);

}  // namespace orvanta
