#pragma once

#include <string_view>

namespace orvanta {

// The scope tags of crash reports; each is sent under its key text.
enum class CrashReportTag { pid, component, branch, commit, sessionId, pin, sig, deviceUUID, developer };

constexpr std::string_view crashReportTagKey(CrashReportTag tag) {
  switch (tag) {
    case CrashReportTag::pid:
      return "pid";
    case CrashReportTag::component:
      return "component";
    case CrashReportTag::branch:
      return "branch";
    case CrashReportTag::commit:
      return "commit";
    case CrashReportTag::sessionId:
      return "sessionId";
    case CrashReportTag::pin:
      return "pin";
    case CrashReportTag::sig:
      return "sig";
    case CrashReportTag::deviceUUID:
      return "deviceUUID";
    case CrashReportTag::developer:
      return "developer";
  }
  return "";
}

}  // namespace orvanta
