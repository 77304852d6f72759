#include "client/transport/channels/remote_control_channel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "client/media/input/rc_keyboard_event.h"
#include "client/media/input/rc_mouse_event.h"
#include "client/media/input/rc_paste_event.h"
#include "client/media/input/rc_shell_event.h"
#include "client/media/input/rc_text_event.h"

namespace orvanta {
namespace {

// Restart commands are recognised by this word anywhere in the command text (case-sensitive).
using Json = Channel::Json;

constexpr std::string_view kRestartMarker = "shutdown";

std::optional<double> number(const Json& value, const char* field) {
  auto found = value.find(field);
  if (found == value.end() || !found->is_number())
    return std::nullopt;
  return found->get<double>();
}

std::string stringOrEmpty(const Json& value, const char* field) {
  auto found = value.find(field);
  return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The stored wheel delta: the message's amount negated and rounded half away from zero; nothing when it is
// not finite or does not fit a 64-bit signed integer.
std::optional<int64_t> wheelDelta(double amount) {
  if (!std::isfinite(amount))
    return std::nullopt;
  const double rounded = std::round(-amount);
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!(rounded >= -kLimit && rounded < kLimit))
    return std::nullopt;
  return static_cast<int64_t>(rounded);
}

}  // namespace

RemoteControlChannel::RemoteControlChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::RemoteControl, std::move(services)) {}

void RemoteControlChannel::childSubscribeHandler(const Json&) {}

std::shared_ptr<RCKeyboardEvent> RemoteControlChannel::keyboardEvent(const Json& value, bool down) {
  auto code = value.find("kc");
  auto key = value.find("k");
  if (code == value.end() || !code->is_number_integer() || key == value.end() || !key->is_string())
    return nullptr;
  // The code is carried into the loop's book-keeping only; out-of-range codes are pinned to the int range.
  int64_t wide = 0;
  if (code->is_number_unsigned())
    wide = code->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(code->get<uint64_t>());
  else
    wide = code->get<int64_t>();
  const int narrow = static_cast<int>(
      std::clamp<int64_t>(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  if (down)
    return std::make_shared<RCKeyDownEvent>(narrow, key->get<std::string>());
  return std::make_shared<RCKeyUpEvent>(narrow, key->get<std::string>());
}

std::shared_ptr<ExecutableMouseEvent> RemoteControlChannel::mouseEvent(const Json& value,
                                                                       RCMouseEventKind kind) {
  const auto x = number(value, "x");
  const auto y = number(value, "y");
  if (!x || !y)
    return nullptr;
  switch (kind) {
    case RCMouseEventKind::mousemove:
      if (hasClicked_.load())
        return std::make_shared<RCMouseLeftDraggedEvent>(*x, *y);
      return std::make_shared<RCMouseMoveEvent>(*x, *y);
    case RCMouseEventKind::leftmousedown:
      hasClicked_.store(true);
      return std::make_shared<RCMouseLeftDownEvent>(*x, *y);
    case RCMouseEventKind::leftmouseup:
      hasClicked_.store(false);
      return std::make_shared<RCMouseLeftUpEvent>(*x, *y);
    case RCMouseEventKind::leftdblclick:
      hasClicked_.store(false);
      return std::make_shared<RCMouseLeftDoubleClickEvent>(*x, *y);
    case RCMouseEventKind::rightmousedown:
      return std::make_shared<RCMouseRightDownEvent>(*x, *y);
    case RCMouseEventKind::rightmouseup:
      return std::make_shared<RCMouseRightUpEvent>(*x, *y);
    case RCMouseEventKind::middlemousedown:
      return std::make_shared<RCMouseMiddleDownEvent>(*x, *y);
    case RCMouseEventKind::middlemouseup:
      return std::make_shared<RCMouseMiddleUpEvent>(*x, *y);
    case RCMouseEventKind::wheel: {
      const auto dx = number(value, "dx");
      const auto dy = number(value, "dy");
      if (!dx || !dy)
        return nullptr;
      const auto storedDx = wheelDelta(*dx);
      const auto storedDy = wheelDelta(*dy);
      if (!storedDx || !storedDy)
        return nullptr;
      return std::make_shared<RCMouseWheelEvent>(*x, *y, *storedDx, *storedDy);
    }
  }
  return nullptr;
}

void RemoteControlChannel::pubEventHandler(const Json& data, const Ack&) {
  if (!data.is_array() || data.empty() || !data.back().is_string())
    return;
  const std::string& key = data.back().get_ref<const std::string&>();

  for (const Json& item : data) {
    if (!item.is_object())
      continue;
    auto delegate = this->delegate();
    auto found = item.find("value");
    if (found != item.end()) {
      const Json& value = *found;
      if (key == "paste" && value.is_string()) {
        if (delegate)
          delegate->executeCommand(std::make_shared<RCPasteEvent>(value.get<std::string>()));
      } else if (key == "text" && value.is_string()) {
        if (delegate)
          delegate->executeCommand(std::make_shared<RCTextEvent>(value.get<std::string>()));
      } else if (key == "focus" && value.is_boolean()) {
        if (!value.get<bool>() && delegate)
          delegate->clearModifiers();
      }
    }
    if (found == item.end() || !found->is_object())
      return;
    const Json& value = *found;

    std::shared_ptr<ExecutableEvent> shell;
    std::optional<RemoteRestartCommand> restart;
    if (auto command = value.find("command"); command != value.end() && command->is_string()) {
      const std::string text = command->get<std::string>();
      auto keep = value.find("keepterminal");
      const bool keepTerminal = keep != value.end() && keep->is_boolean() && keep->get<bool>();
      if (text.find(kRestartMarker) != std::string::npos) {
        restart = RemoteRestartCommand{text, keepTerminal};
      } else if (delegate) {
        auto environment = delegate->shellEnvironment();
        shell = std::make_shared<RCShellEvent>(text, keepTerminal, stringOrEmpty(value, "cli"),
                                               stringOrEmpty(value, "role"), environment.enhancedLogging,
                                               environment.shell);
      }
    }

    std::shared_ptr<ExecutableMouseEvent> pointer;
    std::shared_ptr<RCKeyboardEvent> keyboard;
    if (auto ev = value.find("ev"); ev != value.end() && ev->is_string()) {
      const auto& name = ev->get_ref<const std::string&>();
      if (auto kind = rcMouseEventKindFromRaw(name))
        pointer = mouseEvent(value, *kind);
      else if (name == "keydown" || name == "keyup")
        keyboard = keyboardEvent(value, name == "keydown");
    }

    if (!delegate)
      continue;
    if (shell)
      delegate->executeCommand(std::move(shell));
    if (restart)
      delegate->executeSessionAwareCommand(std::move(*restart));
    if (pointer)
      delegate->executeMouseEvent(std::move(pointer));
    if (keyboard)
      delegate->executeKeyboardEvent(std::move(keyboard));
  }
}

}  // namespace orvanta
