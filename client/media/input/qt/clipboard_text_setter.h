#pragma once

#include <functional>
#include <string>

namespace orvanta {

// The clipboard writer OVIO pastes through: puts plain text on the application's clipboard (on the Qt main
// thread, where the clipboard lives) and returns once it is there, so a paste shortcut posted next finds it.
// Called on the main thread it sets the text at once. Needs the QGuiApplication to exist.
std::function<void(const std::string&)> qtClipboardTextSetter();

}  // namespace orvanta
