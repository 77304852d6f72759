#include "client/transport/socket_log_mask.h"

#include <array>
#include <string_view>

#include "base/log/secret_mask.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

constexpr std::array<std::string_view, 4> kTokenKeys = {"host_auth_token", "reconnect_token",
                                                        "override_token", "auth_token"};

bool isTokenKey(std::string_view key) {
  for (auto token : kTokenKeys)
    if (key == token)
      return true;
  return false;
}

// Iterative, so a deeply nested answer from the server cannot exhaust the stack.
Json masked(const Json& value) {
  Json copy = value;
  std::vector<Json*> pending = {&copy};
  while (!pending.empty()) {
    Json* current = pending.back();
    pending.pop_back();
    if (current->is_object()) {
      for (auto it = current->begin(); it != current->end(); ++it) {
        if (isTokenKey(it.key()))
          *it = it->is_string() ? Json(platform::maskSecret(it->get_ref<const std::string&>())) : Json("***");
        else if (it->is_structured())
          pending.push_back(&*it);
      }
    } else if (current->is_array()) {
      for (auto& item : *current)
        if (item.is_structured())
          pending.push_back(&item);
    }
  }
  return copy;
}

}  // namespace

std::string maskedForLog(const Json& value) {
  return masked(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace orvanta
