#include "client/transport/channels/clipboard_channel.h"

#include <utility>

#include "client/transport/channels/permission_reading.h"

namespace orvanta {

ClipboardChannel::ClipboardChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Clipboard, std::move(services)) {}

void ClipboardChannel::syncClipboard(const std::string& text) {
  requestSet("contents", text, std::nullopt, "test", nullptr);
}

void ClipboardChannel::childSubscribeHandler(const Json& data) {
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  const Json* node = &data[1];
  for (const char* name : {"sharedData", "syncEnabled"}) {
    auto found = node->find(name);
    if (found == node->end() || !found->is_object())
      return;
    node = &*found;
  }
  auto value = node->find("value");
  if (value == node->end() || !value->is_number_integer())
    return;
  // Here any integer other than 1 switches off.
  if (auto delegate = this->delegate())
    delegate->setRemoteClipboardEnabled(permission_reading::integer(*value) == 1);
}

void ClipboardChannel::pubEventHandler(const Json& data, const Ack&) {
  if (!data.is_array() || data.empty() || !data.back().is_string())
    return;
  for (const Json& item : data) {
    if (!item.is_object())
      continue;
    auto value = item.find("value");
    auto number = value != item.end() ? permission_reading::integer(*value) : std::nullopt;
    // Here only 1 and 0 switch; any other value leaves synchronisation as it is.
    if (number != 1 && number != 0)
      continue;
    if (auto delegate = this->delegate())
      delegate->setRemoteClipboardEnabled(number == 1);
  }
}

}  // namespace orvanta
