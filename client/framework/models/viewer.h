#pragma once

#include <optional>
#include <string>

namespace orvanta {

// A technician watching the session, as the viewers channel reports it.
struct Viewer {
  std::string name;
  std::string id;
  double latency = 0;
  std::optional<std::string> sig;

  bool operator==(const Viewer&) const = default;

  // "Viewer(name: "...", id: "...", latency: 0.0, sig: nil)".
  std::string description() const;
};

}  // namespace orvanta
