#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvanta {

// The client loop's model: where the client stands on the road of a session. The session code is a secret: it
// is never part of a text form.
struct ClientModel {
  static constexpr std::string_view typeName = "ClientModel";

  class ClientState {
   public:
    enum class Kind {
      initial,
      prompting,
      discovering,
      authorizing,
      validatingDevice,
      permissionsAllowed,
      permissionsDenied,
      connecting,
      connected,
      confirmEndSession,
      disconnecting,
      leaving,
      disconnected,
      autoclosing,
      sessionEnded,
      closed,
      offline,
    };

    ClientState() = default;
    // Every case without payload.
    static ClientState of(Kind kind) { return ClientState(kind); }
    static ClientState initial() { return ClientState(Kind::initial); }
    static ClientState prompting() { return ClientState(Kind::prompting); }
    static ClientState discovering() { return ClientState(Kind::discovering); }
    static ClientState authorizing() { return ClientState(Kind::authorizing); }
    static ClientState validatingDevice() { return ClientState(Kind::validatingDevice); }
    static ClientState permissionsAllowed() { return ClientState(Kind::permissionsAllowed); }
    static ClientState permissionsDenied() { return ClientState(Kind::permissionsDenied); }
    static ClientState connecting() { return ClientState(Kind::connecting); }
    static ClientState connected() { return ClientState(Kind::connected); }
    static ClientState confirmEndSession() { return ClientState(Kind::confirmEndSession); }
    static ClientState disconnecting() { return ClientState(Kind::disconnecting); }
    static ClientState leaving() { return ClientState(Kind::leaving); }
    static ClientState disconnected() { return ClientState(Kind::disconnected); }
    static ClientState closed() { return ClientState(Kind::closed); }
    static ClientState autoclosing(int timeRemaining) {
      ClientState state(Kind::autoclosing);
      state.timeRemaining_ = timeRemaining;
      return state;
    }
    static ClientState sessionEnded(bool autoClose) {
      ClientState state(Kind::sessionEnded);
      state.autoClose_ = autoClose;
      return state;
    }
    // The network is lost; the state before is kept to be restored.
    static ClientState offline(ClientState previous) {
      ClientState state(Kind::offline);
      state.previous_ = std::make_shared<const ClientState>(std::move(previous));
      return state;
    }

    Kind kind() const { return kind_; }
    // The payloads; 0 / false / null for the other cases.
    int timeRemaining() const { return timeRemaining_; }
    bool autoClose() const { return autoClose_; }
    const ClientState* previous() const { return previous_.get(); }

    bool operator==(const ClientState& other) const {
      if (kind_ != other.kind_)
        return false;
      switch (kind_) {
        case Kind::autoclosing:
          return timeRemaining_ == other.timeRemaining_;
        case Kind::sessionEnded:
          return autoClose_ == other.autoClose_;
        case Kind::offline:
          return *previous_ == *other.previous_;
        default:
          return true;
      }
    }

    // The text of the state in log lines.
    std::string description() const {
      switch (kind_) {
        case Kind::initial:
          return "initial";
        case Kind::prompting:
          return "prompting";
        case Kind::discovering:
          return "discovering";
        case Kind::authorizing:
          return "authorizing";
        case Kind::validatingDevice:
          return "validatingDevice";
        case Kind::permissionsAllowed:
          return "permissionsAllowed";
        case Kind::permissionsDenied:
          return "permissionsDenied";
        case Kind::connecting:
          return "connecting";
        case Kind::connected:
          return "connected";
        case Kind::confirmEndSession:
          return "confirmEndSession";
        case Kind::disconnecting:
          return "disconnecting";
        case Kind::leaving:
          return "leaving";
        case Kind::disconnected:
          return "disconnected";
        case Kind::autoclosing:
          return "Autoclosing (" + std::to_string(timeRemaining_) + " secs)";
        case Kind::sessionEnded:
          return std::string("sessionEnded (autoClose: ") + (autoClose_ ? "true" : "false") + ")";
        case Kind::closed:
          return "Closed";
        case Kind::offline:
          return "offline(prev: " + previous_->description() + ")";
      }
      return "initial";
    }

   private:
    explicit ClientState(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::initial;
    int timeRemaining_ = 0;
    bool autoClose_ = false;
    // Shared and immutable, so copies stay cheap and the value semantics hold.
    std::shared_ptr<const ClientState> previous_;
  };

  ClientState state;
  // The session code being handled; kept after a failed discovery, emptied after a failed validation or start,
  // a refused consent and a session that ended before it ran.
  std::string sessionPin;
  bool confirmConsent = true;
  // What `confirmConsent` returns to on each discovery and retry: consent stored for one session must not
  // carry over to the next code.
  bool confirmConsentAtLaunch = true;
  bool confirmEndSession = true;
  // After a session ends the client counts down before it closes; false: it closes at once.
  bool confirmAutoClose = true;
  // A failed discovery ends the client instead of returning to the code prompt.
  bool disconnectOnFail = false;
  // The user's answer to the invalid-certificate warning: none until asked.
  std::optional<bool> ignoreInvalidCertificate;

  bool operator==(const ClientModel&) const = default;

  std::string stateDescription() const { return state.description(); }
};

}  // namespace orvanta
