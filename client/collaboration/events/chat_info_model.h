#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The chat-information loop's model (its fields come with that loop).
struct ChatInfoModel {
  static constexpr std::string_view typeName = "ChatInfoModel";

  bool operator==(const ChatInfoModel&) const = default;

  std::string stateDescription() const { return "ChatInfoModel"; }
};

}  // namespace orvanta
