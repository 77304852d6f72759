#pragma once

namespace orvanta {
class UpdaterObject;
}

namespace tarsel {

// Closing the configure window asks for a background update check: not while an update session runs and not
// with automatic checks off; otherwise the check is no longer one the person started.
void backgroundCheckOnClose(orvanta::UpdaterObject& updater, bool& isUserInitiatedCheck);

}  // namespace tarsel
