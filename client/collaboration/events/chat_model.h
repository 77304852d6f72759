#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The chat loop's model (its fields come with the chat loop).
struct ChatModel {
  static constexpr std::string_view typeName = "ChatModel";

  bool operator==(const ChatModel&) const = default;

  std::string stateDescription() const { return "ChatModel"; }
};

}  // namespace orvanta
