#pragma once

#include <optional>
#include <string>

#include "agent/service/tarsel_client_model.h"
#include "client/backend/transport_error.h"
#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"

namespace tarsel {

using TarselClientEvent = orvanta::
    ControllerEvent<TarselClientUserEvent, TarselClientEffectsFeedbackEvent, TarselClientExternalEvent>;
using TarselClientResult = orvanta::UpdateResult<TarselClientModel, TarselClientEffect>;

// What the transitions read of the configuration at the moment of the event; the controller reads it from the
// store just before each transition, so the transitions themselves stay free of I/O.
struct TarselClientFacts {
  bool sessionCodeStored = false;
  std::optional<std::string> groupKey;
};

// Every transition of the agent loop: (model, event, facts) -> (next model or none, effects in order).
TarselClientResult reduceTarselClient(const TarselClientModel& model,
                                      const TarselClientEvent& event,
                                      const TarselClientFacts& facts);

// What a failed group-key validation does.
struct GroupKeyFailure {
  std::string description;  // the error's readable text
  int code = 0;
  // The second warning after "Validate group key error: ...", when the case has one.
  std::optional<std::string> warning;
  bool removeKey = false;
  // Hands `groupKeyValidationFailed` to the loop; otherwise the key stays pending.
  bool markInvalid = false;
  // Timeouts, throttling, server faults and lost networks heal by themselves: the kept key is tried again on
  // the back-off timer.
  bool retryLater = false;

  bool operator==(const GroupKeyFailure&) const = default;
};
GroupKeyFailure classifyGroupKeyFailure(const std::optional<orvanta::TransportError>& error);

}  // namespace tarsel
