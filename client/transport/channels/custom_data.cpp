#include "client/transport/channels/custom_data.h"

namespace orvanta {

platform::socketio::Json CustomData::socketForm() const {
  auto items = platform::socketio::Json::array();
  if (packetKey)
    items.push_back(*packetKey);
  items.push_back(values);
  items.push_back(timestamp);
  items.push_back(source);
  return items;
}

}  // namespace orvanta
