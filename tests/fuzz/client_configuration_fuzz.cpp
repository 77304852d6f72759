// The client configuration file (signature key pieces and the agent flag).
#include "client/framework/storage/client_configuration.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orvanta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = fuzz::privateFolder() / "client.json";
  fuzz::writeFile(file, fuzz::text(data, size));
  auto configuration = ClientConfiguration::load(file);
  if (configuration.signatureKeyPieces) {
    fuzz::check(configuration.signatureKeyPieces->first.size() == 32 &&
                    configuration.signatureKeyPieces->second.size() == 32,
                "key pieces are 32 hex digits");
  }
  return 0;
}
