// Feeds arbitrary bytes as the technician's typed text, key name and shell output: decoding must never crash,
// typing must leave no modifier or key held, and a cut capture must stay valid where the input was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/media/input/keyboard_manager.h"
#include "client/media/input/ovio.h"
#include "client/media/input/rc_shell_event.h"
#include "platform/input/fake_input_injector.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  // Valid code points re-encode to text that decodes to the same code points.
  auto points = orvanta::text_input::codePoints(text);
  std::string encoded;
  for (char32_t cp : points)
    encoded += orvanta::text_input::utf8(cp);
  if (orvanta::text_input::codePoints(encoded) != points)
    std::abort();

  orvanta::KeyboardManager manager;
  (void)manager.keyCode(text);
  (void)manager.keyCodeForCharacter(text);
  (void)manager.isModifierKey(text);

  static auto injector = std::make_shared<platform::FakeInputInjector>();
  orvanta::OVIO::Dependencies dependencies;
  dependencies.injector = injector;
  orvanta::OVIO ovio(dependencies);
  ovio.typeText(text);
  ovio.keyDown(text);
  ovio.releaseAllKeys();
  if (!ovio.pressedKeys().empty())
    std::abort();
  injector->clear();

  // A cut capture is a prefix of the text followed by the note.
  auto cut = orvanta::RCShellEvent::capturedForLog(text);
  if (cut != text) {
    auto note = cut.rfind("\u2026 (truncated for internal log, total ");
    if (note == std::string::npos || text.compare(0, note, cut, 0, note) != 0)
      std::abort();
  }
  return 0;
}
