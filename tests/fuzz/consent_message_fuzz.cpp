// A consent message from the service: cut into text and link tokens. The tokens must give back the message
// exactly, text tokens are never empty and every link has an address.
#include <cstdlib>
#include <string>

#include "client/ui/dialogs/consent_rules.h"
#include "client/ui/dialogs/session_code_rules.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orvanta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string message(fuzz::text(data, size));
  std::string joined;
  for (const auto& token : tokenizeConsentMessage(message)) {
    if (token.text.empty() || (token.kind == ConsentToken::Kind::link && token.url.empty()))
      std::abort();
    joined += token.text;
  }
  if (joined != message)
    std::abort();
  // The same text as a typed session code.
  (void)sessionCodeLengthAccepted(message);
  if (userPerceivedLength(message) > message.size())
    std::abort();
  return 0;
}
