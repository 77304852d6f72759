#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ipc/bus.h"
#include "platform/presence/user_presence.h"

namespace platform::presence::logind {
namespace {

using ipc::BusValue;

constexpr const char* kName = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSession = "org.freedesktop.login1.Session";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

struct SessionEntry {
  uint32_t uid = 0;
  std::string seat;
  std::string path;
};

// A property of a session object, unwrapped from its variant; none on any failure.
std::optional<BusValue> sessionProperty(ipc::Bus& bus,
                                        const std::string& path,
                                        const char* property,
                                        std::chrono::milliseconds timeout) {
  auto result = bus.call(
      {kName, path, kProperties, "Get", {BusValue::string(kSession), BusValue::string(property)}}, timeout);
  if (!result.ok() || result.arguments.size() != 1 || result.arguments[0].type() != 'v' ||
      result.arguments[0].children().size() != 1)
    return std::nullopt;
  return result.arguments[0].children()[0];
}

std::optional<bool> booleanProperty(ipc::Bus& bus,
                                    const std::string& path,
                                    const char* property,
                                    std::chrono::milliseconds timeout) {
  auto value = sessionProperty(bus, path, property, timeout);
  if (!value || value->type() != 'b')
    return std::nullopt;
  return value->asBoolean();
}

// ListSessions: a(susso) = id, uid, user name, seat, object path.
std::optional<std::vector<SessionEntry>> listSessions(ipc::Bus& bus, std::chrono::milliseconds timeout) {
  auto result = bus.call({kName, kPath, kManager, "ListSessions", {}}, timeout);
  if (!result.ok() || result.arguments.size() != 1 || result.arguments[0].type() != 'a')
    return std::nullopt;
  std::vector<SessionEntry> sessions;
  for (const auto& entry : result.arguments[0].children()) {
    const auto& members = entry.children();
    if (entry.type() != 'r' || members.size() != 5 || members[1].type() != 'u' || members[3].type() != 's' ||
        members[4].type() != 'o')
      return std::nullopt;
    sessions.push_back(
        {static_cast<uint32_t>(members[1].asUnsigned()), members[3].asText(), members[4].asText()});
  }
  return sessions;
}

// Our own session: the one logind files our process under, else our user's session on seat0 (an agent started
// as a user service runs outside the desktop session).
std::optional<std::string> ownSession(ipc::Bus& bus, std::chrono::milliseconds timeout) {
  auto byPid = bus.call(
      {kName, kPath, kManager, "GetSessionByPID", {BusValue::uint32(static_cast<uint32_t>(::getpid()))}},
      timeout);
  if (byPid.ok() && byPid.arguments.size() == 1 && byPid.arguments[0].type() == 'o')
    return byPid.arguments[0].asText();
  auto sessions = listSessions(bus, timeout);
  if (!sessions)
    return std::nullopt;
  for (const auto& session : *sessions)
    if (session.uid == ::getuid() && session.seat == "seat0")
      return session.path;
  return std::nullopt;
}

}  // namespace

std::optional<bool> sessionLocked(ipc::Bus& bus, std::chrono::milliseconds timeout) {
  auto session = ownSession(bus, timeout);
  if (!session)
    return std::nullopt;
  return booleanProperty(bus, *session, "LockedHint", timeout);
}

std::optional<bool> activeUserOnSeat0(ipc::Bus& bus, std::chrono::milliseconds timeout) {
  auto sessions = listSessions(bus, timeout);
  if (!sessions)
    return std::nullopt;
  for (const auto& session : *sessions) {
    if (session.seat != "seat0")
      continue;
    auto active = booleanProperty(bus, session.path, "Active", timeout);
    auto kind = sessionProperty(bus, session.path, "Class", timeout);
    if (active.value_or(false) && kind && kind->type() == 's' && kind->asText() == "user")
      return true;
  }
  return false;
}

}  // namespace platform::presence::logind
