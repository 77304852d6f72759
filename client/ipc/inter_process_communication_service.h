#pragma once

#include <functional>

#include "client/ipc/inter_process_message_name.h"
#include "client/ipc/inter_process_payload.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

using InterProcessCallback = std::function<void(const InterProcessPayload& payload)>;

// The messages exchanged between the support client and the agent. Both programs use it.
class InterProcessCommunicationService : public virtual Service {
 public:
  // Sends the message to every process that observes its name, this one included. Nothing is reported
  // back: a sender that needs an answer waits for the answer's own message.
  virtual void post(InterProcessMessageName name, InterProcessPayload data) = 0;

  // From now on, every accepted message of that name calls the callback (on the service's executor). One
  // callback per name: a second subscription replaces the first.
  virtual void subscribe(InterProcessMessageName name, InterProcessCallback callback) = 0;

  // Once it returns, no message of that name reaches the callback any more.
  virtual void unsubscribe(InterProcessMessageName name) = 0;
};

}  // namespace orvanta
