#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/expected.h"

namespace platform {

// The desktop's clipboard (the X "CLIPBOARD" selection).
//
// Thread: every member may be called from any thread.
class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // How often the clipboard's contents changed since the clipboard was opened: every new owner (each copy,
  // the same text copied again included) and the owner going away count once. Cheap: no server round trip.
  virtual int64_t changeCount() = 0;

  // The change count with every change the server made before this call counted (changeCount may not have
  // seen the newest yet): one server round trip. A text read between a count and an equal settled count is
  // that copy's; a larger one means a newer copy may be what was read.
  virtual int64_t settledChangeCount() = 0;

  // The clipboard's plain text as valid UTF-8 (invalid bytes become U+FFFD); nothing when the clipboard is
  // empty, holds no text (an image), or its owner does not answer in time. Blocks while the owner answers.
  virtual std::optional<std::string> text() = 0;
};

// The clipboard of the X server named by $DISPLAY; an error when there is no server or it lacks the XFixes
// extension.
orvanta::Expected<std::shared_ptr<Clipboard>> openX11Clipboard();

// Makes text valid UTF-8: each byte that does not start a well-formed sequence becomes U+FFFD.
std::string validUtf8(const std::string& bytes);

}  // namespace platform
