#pragma once

namespace orvanta {

struct TarselUtils final {
  // Whether this copy of the client is the one installed with the agent: the client configuration's
  // "UsedInTarsel" when it holds a Boolean, else false.
  static bool isUsedInTarsel();
};

}  // namespace orvanta
