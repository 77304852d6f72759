// A technician's chat message (any bytes, not necessarily UTF-8) cut into plain runs and links, and the menu
// of its bubble: nothing is lost or repeated, and only web and mail links are ever offered for opening.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/ui/collaboration/chat_message_tokens.h"
#include "client/ui/collaboration/chat_pane_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  const auto tokens = orvanta::parseMessageTokens(message);
  std::string joined;
  for (const auto& token : tokens)
    joined += token.text;
  if (tokens.empty() || joined != message)
    std::abort();

  // The second half of the input plays the copied text.
  const std::string copied = message.substr(message.size() / 2);
  const auto menu =
      orvanta::chatMessageContextMenu(message, orvanta::selectedOrCopiedText(std::nullopt, copied),
                                      [](std::string_view key) { return std::string(key) + " %@"; });
  for (const auto& item : menu) {
    if (item.kind == orvanta::ChatMenuItem::Kind::openLink && !orvanta::isOpenableChatLink(item.url))
      std::abort();
  }
  (void)orvanta::chatTextToSend(message);
  (void)orvanta::chatUnsentCopy(message);
  (void)orvanta::shortenedLinkLabel(message);
  return 0;
}
