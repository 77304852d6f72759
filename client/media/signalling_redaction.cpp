#include "client/media/signalling_redaction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "base/bounded_json.h"

namespace orvanta {

namespace {

constexpr std::string_view kRedacted = "<redacted>";

bool isSecretKey(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 12> secrets = {
      "token",     "password", "passwd",   "credential", "username",  "ice-pwd",
      "ice-ufrag", "icepwd",   "iceufrag", "secret",     "authtoken", "apikey"};
  return std::any_of(secrets.begin(), secrets.end(),
                     [&](std::string_view secret) { return key.find(secret) != std::string::npos; });
}

// SDP lines "a=ice-ufrag:<value>" and "a=ice-pwd:<value>" keep their name and lose their value.
std::string redactSdp(const std::string& sdp) {
  std::string out;
  size_t start = 0;
  while (start <= sdp.size()) {
    size_t end = sdp.find('\n', start);
    std::string_view line(sdp.data() + start, (end == std::string::npos ? sdp.size() : end) - start);
    for (std::string_view prefix : {std::string_view("a=ice-ufrag:"), std::string_view("a=ice-pwd:")}) {
      if (line.substr(0, prefix.size()) == prefix) {
        const bool carriageReturn = !line.empty() && line.back() == '\r';
        out.append(prefix);
        out.append(kRedacted);
        if (carriageReturn)
          out.push_back('\r');
        line = {};
        break;
      }
    }
    out.append(line);
    if (end == std::string::npos)
      break;
    out.push_back('\n');
    start = end + 1;
  }
  return out;
}

void redact(nlohmann::json& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (isSecretKey(it.key())) {
        it.value() = kRedacted;
      } else if (it.value().is_string() && (it.key() == "sdp" || it.key() == "candidate")) {
        it.value() = redactSdp(it.value().get<std::string>());
      } else {
        redact(it.value());
      }
    }
  } else if (value.is_array()) {
    for (auto& item : value)
      redact(item);
  }
}

}  // namespace

std::string redactSignalling(const std::string& message) {
  nlohmann::json json = parseBoundedJSON(message);
  if (json.is_discarded())
    return "<signalling text that is not JSON, " + std::to_string(message.size()) + " bytes>";
  redact(json);
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvanta
