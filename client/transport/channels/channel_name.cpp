#include "client/transport/channels/channel_name.h"

#include "base/raw_values.h"

namespace orvanta {

std::string_view wireName(ChannelName name) {
  return rawValueIn(kChannelWireNames, name);
}

std::string_view caseName(ChannelName name) {
  return rawValueIn(kChannelCaseNames, name);
}

std::optional<ChannelName> channelNameFromRaw(std::string_view wire) {
  return caseFromRawValue<ChannelName>(kChannelWireNames, wire);
}

}  // namespace orvanta
