#pragma once

#include <memory>

#include "client/control/state/state_events.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/models/state_model.h"
#include "client/framework/services/services.h"
#include "client/transport/channels/state_channel_delegate.h"

namespace orvanta {

class StateController;
using StateLoopEvent = ControllerEvent<StateUserEvent, StateEffectsFeedbackEvent, NoExternalEvent>;

// Everything the state loop does with an event, from the model and the event alone.
UpdateResult<StateModel, StateEffect> reduceState(const StateModel& model, const StateLoopEvent& event);

// The state loop: keeps whether the chat pane takes the focus and whether the technician paused the stream,
// and is the "state" channel's delegate (held weakly by the channel).
class StateController final : public ControllerWithEventHandlers<StateModel,
                                                                 StateUserEvent,
                                                                 StateEffectsFeedbackEvent,
                                                                 NoExternalEvent,
                                                                 StateEffect>,
                              public StateChannelDelegate {
 public:
  struct Options {
    std::weak_ptr<Services> services{};
  };

  StateController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::state; }
  void start() override;

  // StateChannelDelegate: each queued as its feedback event on the loop's thread.
  void insertFocusOnChat(bool focusOnChat) override;
  void streamPaused() override;
  void streamResumed() override;

 protected:
  EffectRouter<StateEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

 private:
  Options options_;
};

}  // namespace orvanta
