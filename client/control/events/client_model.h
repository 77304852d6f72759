#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// The client loop's model. The session code is a secret: it is never part of a text form.
struct ClientModel {
  static constexpr std::string_view typeName = "ClientModel";
  std::optional<std::string> sessionPin;
  // Whether the user chose to go on despite an invalid server certificate; none until asked.
  std::optional<bool> ignoreInvalidCertificate;

  bool operator==(const ClientModel&) const = default;

  std::string stateDescription() const { return "ClientModel"; }
};

}  // namespace orvanta
