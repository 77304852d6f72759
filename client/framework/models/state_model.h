#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The state loop's model: where the focus is in the session window and whether the stream is paused.
struct StateModel {
  static constexpr std::string_view typeName = "StateModel";

  bool focusOnChat = true;
  bool streamPaused = false;

  bool operator==(const StateModel&) const = default;

  // "State [focus-on-chat: true]"; whether the stream is paused is not part of it.
  std::string stateDescription() const;
  std::string description() const;
};

}  // namespace orvanta
