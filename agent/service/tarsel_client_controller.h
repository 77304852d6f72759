#pragma once

#include "agent/service/tarsel_client_model.h"
#include "client/framework/controllers/controller_with_event_handlers.h"

namespace tarsel {

// The agent loop over its model. For now it only takes the command line's policy override; the connection,
// handshake, group-key, session and keep-awake transitions come with the socket protocol and the launch of the
// support client. Every other event leaves the model as it is.
class TarselClientController final
    : public orvanta::ControllerWithEventHandlers<TarselClientModel,
                                                  TarselClientUserEvent,
                                                  TarselClientEffectsFeedbackEvent,
                                                  TarselClientExternalEvent,
                                                  TarselClientEffect> {
 public:
  explicit TarselClientController(ConstructionKey key);

  orvanta::ControllerKind kind() const override { return orvanta::ControllerKind::tarselClient; }

  static Result reduce(const TarselClientModel& model, const Event& event);
};

}  // namespace tarsel
