#pragma once

#include <string>
#include <variant>

namespace orvanta {

// Why preparing the relaunch failed.
struct RebootInstallError final {
  // A step could not prepare its files; nothing privileged ran.
  struct Step {
    std::string error;
    bool operator==(const Step&) const = default;
  };
  // The privileged commands failed: wrong password, refused authentication, or a failing command (the name is
  // the one the other editions give this case). `status` is the failing program's exit status.
  struct AppleScript {
    int status = -1;
    std::string message;
    bool operator==(const AppleScript&) const = default;
  };

  std::variant<Step, AppleScript> value;

  std::string description() const;
  bool operator==(const RebootInstallError&) const = default;
};

}  // namespace orvanta
