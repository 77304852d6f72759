#include "client/framework/models/state_model.h"

namespace orvanta {

std::string StateModel::stateDescription() const {
  return std::string("State [focus-on-chat: ") + (focusOnChat ? "true" : "false") + "]";
}

std::string StateModel::description() const {
  return std::string("StateModel(focusOnChat: ") + (focusOnChat ? "true" : "false") +
         ", streamPaused: " + (streamPaused ? "true" : "false") + ")";
}

}  // namespace orvanta
