#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "platform/ipc/bus_value.h"

// Our one D-Bus layer. A `Bus` is one connection to a message bus; the session bus of the running desktop
// is opened with `openSessionBus()` (sd-bus, served by a thread of its own), and unit tests use the
// in-process bus of fake_bus.h.
//
//   auto bus = platform::ipc::openSessionBus().value();
//   auto subscription = bus->subscribeSignal({"/com/example", "com.example", "Changed"},
//                                            [](const SignalMessage& signal) { ... });  // on the bus thread
//   bus->emitSignal("/com/example", "com.example", "Changed", {BusValue::string("x")});
//   auto result = bus->call({"org.example", "/org/example", "org.example", "Get", {}},
//                           std::chrono::seconds(1));
namespace platform::ipc {

// Who is behind a connection, as the bus daemon tells it (from the socket's peer credentials).
struct PeerCredentials final {
  uid_t uid = 0;
  pid_t pid = 0;

  bool operator==(const PeerCredentials&) const = default;
};

struct SignalMessage final {
  std::string sender;  // unique name of the sending connection (":1.42")
  std::string path;
  std::string interface;
  std::string member;
  std::vector<BusValue> arguments;
  // False when the body could not be read; `arguments` is then empty.
  bool argumentsRead = true;
  // The sender's user and process, asked of the bus when the signal arrived; nothing when the sender had
  // already left the bus or the bus would not say.
  std::optional<PeerCredentials> senderCredentials;
};

struct SignalMatch final {
  std::string path;
  std::string interface;
  std::string member;  // empty: every member of the interface
};

struct MethodCall final {
  std::string destination;  // a unique or well-known name
  std::string path;
  std::string interface;
  std::string member;
  std::vector<BusValue> arguments;
};

struct MethodResult final {
  // Empty on success, else the D-Bus error name ("org.freedesktop.DBus.Error.NoReply", ...).
  std::string errorName;
  std::string errorMessage;
  std::vector<BusValue> arguments;

  bool ok() const { return errorName.empty(); }
  static MethodResult failure(std::string name, std::string message) {
    return MethodResult{std::move(name), std::move(message), {}};
  }
};

struct IncomingCall final {
  std::string sender;
  std::string path;
  std::string interface;
  std::string member;
  std::vector<BusValue> arguments;
  bool argumentsRead = true;
};

using SignalHandler = std::function<void(const SignalMessage&)>;
using MethodHandler = std::function<MethodResult(const IncomingCall&)>;
// The answer to an outgoing call made with `callAsync`: the reply, or the error (time-out, no owner, ...).
using ReplyHandler = std::function<void(const MethodResult&)>;

// The answer to one incoming call, given later and from any thread. Only the first `send` counts; a reply
// dropped without `send` answers the caller with kErrorNoReply, so no caller waits for its time-out.
class DeferredReply {
 public:
  virtual ~DeferredReply() = default;
  virtual void send(MethodResult result) = 0;
};
using DeferredMethodHandler = std::function<void(const IncomingCall&, std::shared_ptr<DeferredReply>)>;

// Keeps a signal match or an exported object alive; destroying it removes it. Once the destructor has
// returned, its handler is not running and will not be called again (unless the destructor runs inside that
// very handler, which is allowed).
class BusRegistration {
 public:
  virtual ~BusRegistration() = default;
};

// Every member may be called from any thread, including from inside a handler. Handlers run on the bus's
// own thread, one at a time; they should hand longer work elsewhere.
class Bus {
 public:
  virtual ~Bus() = default;

  // This connection's unique name; empty when it has none.
  virtual std::string uniqueName() const = 0;
  // False once the connection to the bus is lost; every operation then fails at once.
  virtual bool connected() const = 0;

  // Queues a signal for sending (in call order); false when it could not be built or the bus is gone.
  virtual bool emitSignal(const std::string& path,
                          const std::string& interface,
                          const std::string& member,
                          std::vector<BusValue> arguments) = 0;

  // Subscribes to matching signals from every sender, this connection included. The match is in place
  // when the call returns. Null on failure.
  virtual std::unique_ptr<BusRegistration> subscribeSignal(SignalMatch match, SignalHandler handler) = 0;

  // Calls a method and waits at most `timeout` for its answer.
  virtual MethodResult call(const MethodCall& call, std::chrono::milliseconds timeout) = 0;
  // Calls a method without waiting; `done` runs once with the answer, on the bus's thread (or at once on the
  // caller's thread when the call cannot be made).
  virtual void callAsync(const MethodCall& call, std::chrono::milliseconds timeout, ReplyHandler done) = 0;

  // The current owner (a unique name) of a well-known name; nothing when it has none.
  virtual std::optional<std::string> nameOwner(const std::string& name) = 0;
  // The user and process behind a name (unique or well-known); nothing when nobody owns it.
  virtual std::optional<PeerCredentials> credentials(const std::string& name) = 0;

  // Takes a well-known name for this connection (not queued: fails when somebody owns it).
  virtual bool requestName(const std::string& name) = 0;
  // Answers method calls of `interface` on the object `path`. Null on failure.
  virtual std::unique_ptr<BusRegistration> exportObject(const std::string& path,
                                                        const std::string& interface,
                                                        MethodHandler handler) = 0;
  // The same, for handlers that answer later (after work on another thread): the handler gets the reply to
  // send when it is ready.
  virtual std::unique_ptr<BusRegistration> exportDeferredObject(const std::string& path,
                                                                const std::string& interface,
                                                                DeferredMethodHandler handler) = 0;
};

// Connects to the session bus ($DBUS_SESSION_BUS_ADDRESS) and starts the connection's thread. An error when
// there is no session bus.
orvanta::Expected<std::shared_ptr<Bus>> openSessionBus();
// The same for the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the standard socket).
orvanta::Expected<std::shared_ptr<Bus>> openSystemBus();

// Well-known D-Bus error names this layer produces.
inline constexpr const char* kErrorNoReply = "org.freedesktop.DBus.Error.NoReply";
inline constexpr const char* kErrorDisconnected = "org.freedesktop.DBus.Error.Disconnected";
inline constexpr const char* kErrorFailed = "org.freedesktop.DBus.Error.Failed";
inline constexpr const char* kErrorUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr const char* kErrorServiceUnknown = "org.freedesktop.DBus.Error.ServiceUnknown";
inline constexpr const char* kErrorAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr const char* kErrorInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

// The bus daemon's own name and the signal it sends when a name changes hands (arguments: the name, the old
// owner, the new owner; an empty new owner means the name, or the connection, is gone).
inline constexpr const char* kBusDaemonName = "org.freedesktop.DBus";
inline constexpr const char* kBusDaemonPath = "/org/freedesktop/DBus";
inline constexpr const char* kNameOwnerChanged = "NameOwnerChanged";

}  // namespace platform::ipc
